// The capabilities hooked into the main window: the Image Editor page follows
// the frame store, Save frames and Print become available with frames, and
// File > Open sends each file to its window by extension.
#include "app/dvd_wiring.h"
#include "app/image_editor_wiring.h"
#include "app/main_window.h"
#include "app/video_wiring.h"
#include "frames/editor_view.h"
#include "frames/frame_store.h"
#include "frames/frame_store_panel.h"
#include "frames/image_editor_page.h"
#include "platform/image/image_file.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/thumbnail_view.h"
#include "video/dvd_window.h"
#include "video/video_window.h"

#include "scripted_dialogs.h"
#include "test_support.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class WiringTest : public ::testing::Test {
protected:
    WiringTest()
        : store(config.file(QStringLiteral("Kelvara 7.7.ini"))), form(dialogs, store, documents.path())
    {
        form.setUrlOpener([](const QUrl&) {});
    }

    template <typename T>
    T* control(const char* name)
    {
        auto* found = form.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void addFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            form.frameStore().addFrame(test::patternImage(64, 48, i + 1), QStringLiteral("f%1").arg(i));
    }
    ThumbnailView& thumbnails() { return *form.frameStorePanel().view(); }

    test::ScratchDir documents;
    test::ScratchDir config;
    ScriptedDialogs dialogs;
    SettingsStore store;
    TForm1 form;
};

} // namespace

TEST_F(WiringTest, EditorPageFollowsSelectionRemovalAndPageSwitch)
{
    ImageEditorPage& page = InstallImageEditor(form);
    EXPECT_EQ(form.pageContent(TForm1::ImageEditorPage), &page);
    addFrames(3);
    emit thumbnails().userSelected(1);
    EXPECT_EQ(page.editorIndex(), 1);
    emit thumbnails().userSelected(2);
    EXPECT_EQ(page.editorIndex(), 2);
    EXPECT_EQ(page.editorBaseSize(), QSize(64, 48));

    auto* pages = control<QTabWidget>("PageControl2");
    pages->setCurrentIndex(TForm1::GifAnimatorPage);
    emit thumbnails().userSelected(1);
    EXPECT_EQ(page.editorIndex(), 2);  // the GIF page ignores the selection
    pages->setCurrentIndex(TForm1::ImageEditorPage);
    EXPECT_EQ(page.editorIndex(), 0);  // entering the page opens the first frame
    EXPECT_EQ(thumbnails().selectedIndex(), 0);

    form.frameStore().removeAllFrames();
    EXPECT_EQ(page.editorIndex(), -1);
}

// A range capture adds frame after frame while events run: each new
// thumbnail is highlighted, and the editor shows the highlighted frame, not
// the first one, so "Apply" changes the frame the user sees marked.
TEST_F(WiringTest, TheEditorShowsTheFrameACaptureHighlighted)
{
    ImageEditorPage& page = InstallImageEditor(form);
    form.show();
    control<QTabWidget>("PageControl2")->setCurrentIndex(TForm1::ImageEditorPage);
    addFrames(1);
    for (int i = 1; i < 4; ++i) {
        form.frameStore().addFrame(test::patternImage(80 + i, 40, i + 1), QStringLiteral("f%1").arg(i));
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(thumbnails().selectedIndex(), 3);
    EXPECT_EQ(page.editorIndex(), 3);
    EXPECT_EQ(form.frameStore().editorIndex(), 3);
    EXPECT_EQ(test::imageDifference(test::patternImage(83, 40, 4), page.frameEditor()->picture()), "");
    EXPECT_EQ(page.editorBaseSize(), QSize(83, 40));
}

// Frames captured while the editor page shows: the editor loads the frame it
// points at, so "Apply All" straight away resizes to the frames' own size
// instead of the 1 x 1 of an editor that never loaded anything; a click on
// the thumbnail the capture highlighted opens that frame.
TEST_F(WiringTest, CapturedFramesAreLoadedBeforeAnEditAndTheHighlightedOneOpensOnClick)
{
    ImageEditorPage& page = InstallImageEditor(form);
    form.show();
    control<QTabWidget>("PageControl2")->setCurrentIndex(TForm1::ImageEditorPage);
    addFrames(2);
    // No events run in between: the edit loads the frame itself.
    control<QComboBox>("cbOption")->setCurrentText(QStringLiteral("Resize"));
    control<QPushButton>("btApplyAll")->click();
    EXPECT_EQ(page.editorBaseSize(), QSize(64, 48));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ImageFile::load(form.frameStore().framePath(i)).size(), QSize(64, 48)) << i;

    ASSERT_EQ(thumbnails().selectedIndex(), 1);
    thumbnails().scrollToIndex(1);
    QTest::mouseClick(thumbnails().viewport(), Qt::LeftButton, {},
                      thumbnails().itemRect(1).center());
    EXPECT_EQ(page.editorIndex(), 1);
}

TEST_F(WiringTest, ApplyingAnEditRedrawsTheFramesThumbnail)
{
    InstallImageEditor(form);
    addFrames(2);
    emit thumbnails().userSelected(1);
    const QImage before = thumbnails().thumbnail(1);
    control<QComboBox>("cbOption")->setCurrentText(QStringLiteral("Flip"));
    control<QRadioButton>("rbFlipHorizontally")->click();
    control<QPushButton>("btApply")->click();

    const QImage flipped = ImageFile::load(form.frameStore().framePath(1));
    EXPECT_EQ(test::imageDifference(test::patternImage(64, 48, 2).mirrored(true, false), flipped), "");
    EXPECT_NE(test::imageDifference(before, thumbnails().thumbnail(1)), "");
    EXPECT_EQ(test::imageDifference(test::patternImage(64, 48, 1), ImageFile::load(form.frameStore().framePath(0))), "");
}

TEST_F(WiringTest, SaveAndPrintNeedFramesAndTheirCommands)
{
    InstallImageEditor(form);
    form.ControlTimerTimer();
    EXPECT_FALSE(control<QPushButton>("btSave")->isEnabled());
    EXPECT_FALSE(control<QAction>("Print1")->isEnabled());
    addFrames(1);
    form.ControlTimerTimer();
    for (const char* name : {"btSave", "btPrint"})
        EXPECT_TRUE(control<QPushButton>(name)->isEnabled()) << name;
    for (const char* name : {"Saveframes1", "Print1"})
        EXPECT_TRUE(control<QAction>(name)->isEnabled()) << name;

    // Save frames asks for a name; cancelling writes nothing.
    dialogs.answerSaveFile(std::nullopt);
    form.commandAction(TForm1::Command::SaveFrames)->trigger();
    EXPECT_EQ(dialogs.saveRequests().size(), 1u);
}

// A DVD's disc image chosen in File > Open plays in the DVD window, which
// says when it cannot.
TEST_F(WiringTest, OpenSendsADiscImageToTheDvdWindow)
{
    Tform_video& video = InstallVideoWindows(form);
    TfDVD& dvd = InstallDvdWindow(form);
    const QString image = documents.file(QStringLiteral("holiday.ISO"));
    {
        QFile noise(image);
        ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
        noise.write(QByteArray(64 * 1024, 'k'));
    }
    dialogs.answerOpenFile(image);
    form.commandAction(TForm1::Command::OpenFile)->trigger();
    EXPECT_EQ(form.currentSourceFile, image);
    EXPECT_TRUE(dvd.isVisible());
    EXPECT_FALSE(video.isVisible());
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error),
              QStringList{image + QStringLiteral(": no DVD video in this image (VIDEO_TS.IFO is missing)")});
    EXPECT_FALSE(dvd.player().connected());
    dvd.close();
}

TEST_F(WiringTest, OpenRoutesByExtensionAndRemembersTheFile)
{
    QStringList imported;
    form.gifImporter = [&](const QString& path) { imported << path; };
    Tform_video& video = InstallVideoWindows(form);
    EXPECT_EQ(form.settings().rateTime, 60.0);  // the video window sets its interval at creation

    const QString gif = documents.file(QStringLiteral("anim.GIF"));
    dialogs.answerOpenFile(gif);
    form.commandAction(TForm1::Command::OpenFile)->trigger();
    EXPECT_EQ(imported, QStringList{gif});
    EXPECT_EQ(form.currentSourceFile, gif);
    EXPECT_FALSE(video.isVisible());

    // Anything else is tried in the video window, which says when it cannot.
    const QString other = documents.file(QStringLiteral("notes.txt"));
    dialogs.answerOpenFile(other);
    form.commandAction(TForm1::Command::OpenFile)->trigger();
    EXPECT_EQ(form.currentSourceFile, other);
    EXPECT_TRUE(video.isVisible());
    ASSERT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error).size(), 1);
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Error).first().startsWith(other + QStringLiteral(": ")));
    video.close();

    const QString clip = documents.file(QStringLiteral("clip.avi"));
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10", "-t", "1", "-c:v", "mpeg4",
                                 clip}));
    dialogs.answerOpenFile(clip);
    form.commandAction(TForm1::Command::OpenFile)->trigger();
    EXPECT_TRUE(video.isVisible());
    EXPECT_EQ(video.sourceFile(), clip);
    EXPECT_GT(video.duration(), 0);
    EXPECT_EQ(video.frameCount(), 10u);
    video.close();

    dialogs.answerOpenFile(std::nullopt);  // cancelled: nothing changes
    form.commandAction(TForm1::Command::OpenFile)->trigger();
    EXPECT_EQ(form.currentSourceFile, clip);
    EXPECT_EQ(dialogs.unanswered(), 0);
}
