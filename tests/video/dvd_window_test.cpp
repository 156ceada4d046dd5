// The DVD window against the authored test disc: its menu under the mouse and
// the keys, captures and their captions, Menu, zoom, the button states, and
// discs that cannot be played.
#include "../platform/media/dvd_fixtures.h"
#include "recording_doubles.h"
#include "scripted_dialogs.h"
#include "video/dvd_view.h"
#include "video/dvd_window.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Appended to a disc folder to open its IFO file rather than the folder.
const QString kIfo = QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO");

// Sum of the absolute red, green and blue differences, ignoring alpha. `menuShown` accepts a menu
// background that differs by less than 24 this way.
int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

class DvdWindow : public ::testing::Test {
protected:
    // The window is shown and pending events are handled before each test, so its controls exist
    // and have their layout before they are looked up.
    void SetUp() override
    {
        window.show();
        QCoreApplication::processEvents();
    }

    template <typename Control>
    Control* control(const char* name)
    {
        // A missing control is recorded as a failure that names it.
        auto* found = window.findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void click(const char* name) { control<QPushButton>(name)->click(); }

    void open(const QString& path)
    {
        // Queues the answer first, so the Open button's file dialog returns this path without
        // waiting for a user.
        dialogs.answerOpenFile(path);
        click("btOpen");
    }

    // The start-up menu is on show in the view: its background around the buttons.
    bool menuShown()
    {
        const QImage picture = control<DvdView>("ImageEnView1")->picture();
        // Samples the pixel at (20, 20) of the view's picture, which lies outside the menu
        // buttons, with alpha masked off; a null picture means nothing is shown yet.
        return !picture.isNull() && distance(picture.pixel(20, 20) & 0xffffff, fixtures::kDvdMenuBackground) < 24;
    }

    // Reads the frame number from the player's picture, not from the view.
    int frameShown() { return fixtures::frameIndexOf(window.player().picture()); }

    // The view point over a stored-picture point, by the view's geometry:
    // the picture zoomed and centred.
    QPoint viewPointOf(QPoint native)
    {
        // Scales the picture by the zoom, centres it in the view, then maps the 720×576 stored
        // coordinates onto the scaled size. For example, in a 768×576 view at 100% the origin is
        // (0, 0), and the native point (360, 288) maps to (384, 288).
        auto* view = control<DvdView>("ImageEnView1");
        const QSize picture = view->picture().size() * view->zoom() / 100;
        const QPoint origin((view->width() - picture.width()) / 2, (view->height() - picture.height()) / 2);
        return origin + QPoint(native.x() * picture.width() / 720, native.y() * picture.height() / 576);
    }

    void mouse(QEvent::Type type, QPoint native)
    {
        auto* view = control<DvdView>("ImageEnView1");
        const QPoint at = viewPointOf(native);
        // Moves are sent with no button and every other event with the left button; `sendEvent`
        // delivers the event at once, so its effect can be checked on the next line.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view->mapToGlobal(at), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    }

    // Enabled state of Capture, Open, Play, Pause, Stop, Menu.
    std::vector<bool> buttonStates()
    {
        std::vector<bool> states;
        // The order matches the columns of the expected vectors in the button-state test.
        for (const char* name : {"btCapture", "btOpen", "btPlay", "btPause", "btStop", "btMenu"})
            states.push_back(control<QPushButton>(name)->isEnabled());
        return states;
    }

    bool statesBecome(const std::vector<bool>& expected)
    {
        // Button states change as the player reports back, so they are polled rather than read
        // once.
        return test::waitUntil([&] { return buttonStates() == expected; });
    }

    RecordingSink sink;
    ScriptedDialogs dialogs;
    // Declared after `sink` and `dialogs`, so both are built before the window that receives them.
    TfDVD window{sink, dialogs};
};

TEST_F(DvdWindow, MenuFollowsTheMouseAndItsClickPlaysTheTitleThatIsCaptured)
{
    EXPECT_EQ(window.objectName(), "fDVD");
    EXPECT_EQ(window.windowTitle(), "DVD");
    open(fixtures::dvdFolder() + kIfo);
    // After opening, the start-up menu shows with its first button highlighted.
    ASSERT_TRUE(test::waitUntil([&] { return menuShown() && window.player().highlightedButton() == 1; }));
    test::saveScreenshot(window, QStringLiteral("dvd_menu.png"));

    mouse(QEvent::MouseMove, fixtures::kDvdButtons[1].center());
    EXPECT_EQ(window.player().highlightedButton(), 2);
    // A move that misses every button keeps the last highlight, so the press below still hits the
    // second button.
    mouse(QEvent::MouseMove, {20, 20}); // off the buttons: the highlight stays
    EXPECT_EQ(window.player().highlightedButton(), 2);
    mouse(QEvent::MouseButtonPress, fixtures::kDvdButtons[1].center());
    // The second button plays title 2; waiting five frames past its offset shows that playback has
    // actually moved on.
    ASSERT_TRUE(test::waitUntil([&] { return frameShown() >= fixtures::kDvdTitleTwoOffset + 5; }));

    click("btCapture");
    // A capture reaches the sink during the click itself, at display size, with a caption counted
    // from 1.
    ASSERT_EQ(sink.frames.size(), 1u);
    EXPECT_EQ(sink.frames[0].caption, "DVD_1");
    EXPECT_EQ(sink.frames[0].picture.size(), QSize(768, 576));
    EXPECT_GE(fixtures::frameIndexOf(sink.frames[0].picture), fixtures::kDvdTitleTwoOffset + 5);
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Error).isEmpty());
}

TEST_F(DvdWindow, MenuRestartsTheDiscAndCaptionsCountOnAcrossOpenings)
{
    open(fixtures::dvdFolder() + kIfo);
    ASSERT_TRUE(test::waitUntil([&] { return menuShown(); }));
    // Right and Left move the highlight between the two buttons, and Return plays the first
    // button's title, whose frames lie below the title-two offset.
    QTest::keyClick(&window, Qt::Key_Right);
    EXPECT_EQ(window.player().highlightedButton(), 2);
    QTest::keyClick(&window, Qt::Key_Left);
    EXPECT_EQ(window.player().highlightedButton(), 1);
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { int n = frameShown(); return n >= 3 && n < fixtures::kDvdTitleTwoOffset; }));
    click("btCapture");

    // Menu returns to the start-up menu with the first button highlighted again.
    click("btMenu");
    ASSERT_TRUE(test::waitUntil([&] { return menuShown() && window.player().highlightedButton() == 1; }));
    click("btCapture");
    // Opening a disc again does not restart the caption count: the three captures across two
    // openings are numbered 1 to 3.
    open(fixtures::dvdFolder()); // the folder will do as well as its IFO
    ASSERT_TRUE(test::waitUntil([&] { return menuShown(); }));
    click("btCapture");

    QStringList captions;
    for (const AddedFrame& frame : sink.frames)
        captions << frame.caption;
    EXPECT_EQ(captions, (QStringList{"DVD_1", "DVD_2", "DVD_3"}));
    EXPECT_LT(fixtures::frameIndexOf(sink.frames[0].picture), fixtures::kDvdTitleTwoOffset);
}

TEST_F(DvdWindow, ZoomLabelFollowsTheTrackBarAndActualSizeResetsIt)
{
    auto* bar = control<QSlider>("TrackBar1");
    auto* label = control<QLabel>("Label2");
    EXPECT_EQ(label->text(), "Zoom (100%)");
    EXPECT_EQ(bar->minimum(), 25);
    EXPECT_EQ(bar->maximum(), 400);
    // Both ends of the slider's range and a value between them: the label and the view's zoom
    // follow every change of the slider.
    for (const int zoom : {25, 175, 400}) {
        bar->setValue(zoom);
        EXPECT_EQ(label->text(), QStringLiteral("Zoom (%1%)").arg(zoom));
        EXPECT_EQ(control<DvdView>("ImageEnView1")->zoom(), zoom);
    }
    // Actual size puts the slider back to 100, and the label follows through the slider.
    control<QToolButton>("btActualSize")->click();
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(label->text(), "Zoom (100%)");
}

TEST(DvdViewGeometry, ViewPointsMapThroughZoomAndLetterboxToTheStoredPicture)
{
    struct Case {
        QPoint view;
        QSize viewSize;
        int zoom;
        std::optional<QPoint> native;
    };
    const QSize picture(768, 576), native(720, 576);
    // Values are scaled from display to stored size and rounded down. At zoom 200 in a 720×534
    // view, the 1536×1152 picture starts at (−408, −309), so view point (0, 0) is picture point
    // (408, 309), which is native (191.25, 154.5) and becomes (191, 154). At zoom 50 the 384×288
    // picture starts at (192, 144), so (100, 50) lies in the grey border and gives no point.
    const Case cases[] = {
        {{0, 0}, {768, 576}, 100, QPoint(0, 0)},
        {{767, 575}, {768, 576}, 100, QPoint(719, 575)},
        {{384, 288}, {768, 576}, 100, QPoint(360, 288)},
        {{100, 50}, {768, 576}, 50, std::nullopt},             // the grey around a small picture
        {{192 + 96, 144 + 72}, {768, 576}, 50, QPoint(180, 144)},
        {{0, 0}, {720, 534}, 200, QPoint(191, 154)},           // a zoomed picture cut by the view
        {{50, 10}, {1000, 600}, 100, std::nullopt},            // letterbox bar
    };
    for (const Case& c : cases)
        EXPECT_EQ(DvdViewToNative(c.view, c.viewSize, picture, c.zoom, native), c.native)
            << c.view.x() << "," << c.view.y() << " zoom " << c.zoom;
}

TEST_F(DvdWindow, ButtonStatesFollowPlaybackAndDeactivationPauses)
{
    //                               Capture Open  Play   Pause  Stop   Menu
    const std::vector<bool> closed{false, true, false, false, false, false};
    const std::vector<bool> running{true, true, false, true, true, true};
    // Pause and Play swap their enabled states, while Capture, Stop and Menu stay enabled as long
    // as a disc is open.
    const std::vector<bool> paused{true, true, true, false, true, true};
    EXPECT_EQ(buttonStates(), closed);
    open(fixtures::dvdFolder() + kIfo);
    EXPECT_TRUE(statesBecome(running));
    click("btPause");
    EXPECT_TRUE(statesBecome(paused));
    click("btPlay");
    EXPECT_TRUE(statesBecome(running));

    QWidget other;
    other.show();
    // The window is made active before the other widget takes activation from it; losing
    // activation pauses the player.
    QApplication::setActiveWindow(&window);
    QApplication::setActiveWindow(&other); // the DVD window loses activation
    EXPECT_TRUE(test::waitUntil([&] { return window.player().state() == DvdPlayer::Paused; }));
    EXPECT_TRUE(statesBecome(paused));

    click("btStop");
    EXPECT_TRUE(statesBecome(closed));
    // `click()` does nothing on a disabled button, so Stop must leave Capture disabled for the
    // sink to stay empty.
    click("btCapture"); // disabled: nothing happens
    EXPECT_TRUE(sink.frames.empty());
}

// A button that leads into menus that only jump to each other is refused
// with one message; the menu stays on and still works.
TEST_F(DvdWindow, AButtonIntoLoopingMenusIsRefusedAndTheMenuGoesOn)
{
    const QString path = fixtures::dvdVariantFolder("loop-button") + kIfo;
    open(path);
    ASSERT_TRUE(test::waitUntil([&] { return menuShown() && window.player().highlightedButton() == 1; }));
    mouse(QEvent::MouseMove, fixtures::kDvdButtons[1].center());
    mouse(QEvent::MouseButtonPress, fixtures::kDvdButtons[1].center());
    // Exactly one error, naming the disc path.
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error),
              QStringList{path + ": the disc's menus only jump to one another and never show a picture"});
    // After the refusal the player stays connected with the menu on show, and the first button
    // still plays title 1.
    EXPECT_TRUE(window.player().connected());
    EXPECT_TRUE(menuShown());
    EXPECT_TRUE(control<QPushButton>("btCapture")->isEnabled());
    mouse(QEvent::MouseMove, fixtures::kDvdButtons[0].center());
    mouse(QEvent::MouseButtonPress, fixtures::kDvdButtons[0].center());
    EXPECT_TRUE(test::waitUntil([&] { int n = frameShown(); return n >= 3 && n < fixtures::kDvdTitleTwoOffset; }));
}

TEST_F(DvdWindow, DiscsThatCannotPlayGiveOneMessageAndLeaveCaptureDisabled)
{
    test::ScratchDir dir;
    const QString videoTs = fixtures::copyDvd(dir.path());
    {
        // The VOB keeps its size but every byte becomes filler; the block closes the file before
        // the disc is opened.
        QFile vob(videoTs + "/VIDEO_TS.VOB"); // the menu's video turns to noise
        ASSERT_TRUE(vob.open(QIODevice::ReadWrite));
        vob.write(QByteArray(vob.size(), 'k'));
    }
    // The `empty` folder is never created, so this IFO is missing.
    const QString missing = dir.file("empty/VIDEO_TS.IFO");
    const QString damaged = videoTs + "/VIDEO_TS.IFO";
    const QString looping = fixtures::dvdVariantFolder("loop") + kIfo;
    const QString loopingTitleSetMenus = fixtures::dvdVariantFolder("loop-vtsm") + kIfo;
    const QString loopingTitle = fixtures::dvdVariantFolder("loop-title") + kIfo;
    const QString loops = QStringLiteral(": the disc's menus only jump to one another and never show a picture");
    const QString movedChain = fixtures::discWithMovedTitleChain(dir.file("moved")) + kIfo;
    const QString noise = dir.file("noise.iso");
    {
        QFile image(noise);
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write(QByteArray(1 << 20, 'k'));
    }
    // Each unplayable disc has its own message, prefixed with the path that was opened.
    const std::pair<QString, QString> cases[] = {
        {movedChain, movedChain + ": VTS_01_0.IFO is damaged (a program chain's program map is missing)"},
        {noise, noise + ": no DVD video in this image (VIDEO_TS.IFO is missing)"},
        {missing, missing + ": no DVD video here (VIDEO_TS.IFO is missing)"},
        {damaged, damaged + ": the disc's video cannot be read (damaged or protected)"},
        {looping, looping + loops},
        {loopingTitleSetMenus, loopingTitleSetMenus + loops},
        {loopingTitle, loopingTitle + loops},
    };
    for (const auto& [path, message] : cases) {
        // Clearing the dialogs before each opening keeps one disc's message out of the next check.
        dialogs.clear();
        open(path);
        // Waits for any dialog text, then handles the remaining events, so a late second message
        // would still show up in the exact comparison.
        ASSERT_TRUE(test::waitUntil([&] { return !dialogs.texts().isEmpty(); })) << path.toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{message});
        EXPECT_FALSE(control<QPushButton>("btCapture")->isEnabled());
        EXPECT_FALSE(window.player().connected());
    }
    // The window goes on with a good disc, and with its image.
    const QString image = fixtures::makeDvdImage(fixtures::dvdFolder(), dir.file("disc.iso"));
    // After all the refusals, both the good folder and its ISO image still open to the menu, with
    // no error and with Capture enabled.
    for (const QString& good : {fixtures::dvdFolder() + kIfo, image}) {
        dialogs.clear();
        open(good);
        EXPECT_TRUE(test::waitUntil([&] { return menuShown(); })) << good.toStdString();
        EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Error).isEmpty());
        EXPECT_TRUE(control<QPushButton>("btCapture")->isEnabled());
    }
    // The last filter of the Open dialog offers `.iso` images.
    EXPECT_TRUE(DvdOpenFilters().last().contains(QStringLiteral("*.iso")));
}

} // namespace
