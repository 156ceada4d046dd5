// The "GIF animator" page driven by object name, with scripted dialogs:
// how frames enter, move and leave the project, the composed view, copying
// back to the captured frames, import, save, split, preview and the batch
// resize and rotate.
#include "frames/frame_store.h"
#include "frames/image_size_dialog.h"
#include "frames/rotate_dialog.h"
#include "frames/work_bitmap.h"
#include "gif/gif_import.h"
#include "gif/gif_page.h"
#include "gif/gif_preview.h"
#include "gif/gif_project.h"
#include "gif/image_series_dialog.h"
#include "gif_bytes.h"
#include "scripted_dialogs.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A one-colour RGB888 picture, so any pixel, such as the middle one `frameColor` reads, tells
// which image a frame holds.
QImage solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(color);
    return image;
}

// Drives a shown GifAnimatorPage through its named controls. The members at the bottom are built
// in declaration order, with `page` last because it takes references to project, dialogs, progress
// and series.
class GifPageTest : public ::testing::Test {
protected:
    GifPageTest()
    {
        QDir().mkpath(work.file(QStringLiteral("work")));
        store.setWorkFolder(work.file(QStringLiteral("work")) + u'/');
        // Shown so that mouse clicks on list rows and `isVisible` checks act on a laid-out,
        // visible widget.
        page.show();
    }

    template <typename T = QWidget>
    T* control(const char* name)
    {
        // A missing name or a wrong type records a non-fatal failure carrying the name, and the
        // null pointer is still returned to the caller.
        T* widget = page.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void click(const char* name) { control<QAbstractButton>(name)->click(); }
    QListWidget* list() { return control<QListWidget>("ListBox3"); }
    QStringList names()
    {
        QStringList texts;
        for (int row = 0; row < list()->count(); ++row)
            texts << list()->item(row)->text();
        return texts;
    }
    // A click on the row, as the user selects a frame.
    void selectRow(int row)
    {
        // Scrolling first puts the row's rectangle inside the viewport. The click then goes
        // through the list's own mouse handling, as the user's would, rather than setting the row
        // directly.
        QListWidget* rows = list();
        rows->scrollToItem(rows->item(row));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(row)).center());
    }
    QString picture(const QString& name, const QImage& image)
    {
        const QString path = files.file(name);
        // Written to the scratch files folder, in the format its extension names.
        image.save(path);
        return path;
    }
    void addImage(const QImage& image)
    {
        // `added` gives each picture its own file name (add0.png, add1.png, …). The open-file
        // answer must be queued before "SpeedButton19" asks for it.
        dialogs.answerOpenFile(picture(QStringLiteral("add%1.png").arg(added++), image));
        click("SpeedButton19");
    }
    // Colour of frame k's own picture at its middle.
    QColor frameColor(int k)
    {
        const QImage image = project.framePicture(k).value();
        // The middle pixel of the frame's own picture, before any offset or canvas. A 100x80
        // picture reads pixel (50, 40).
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    // The composed canvas the frame view currently shows.
    QImage view() { return control<GifFrameView>("GIFview")->image(); }

    test::ScratchDir work;
    test::ScratchDir files;
    ScriptedDialogs dialogs;
    FrameStore store;
    GifProject project{store};
    QProgressBar progress;
    TForm22 series{dialogs};
    GifAnimatorPage page{project, dialogs, &progress, series};
    // Counter for `addImage` file names only.
    int added = 0;
};

// Sending the captured frames to the project widens the global size to the largest width and the
// largest height seen. For example, 320x240 and 400x200 give 400x240, which the size spin boxes
// then show.
TEST_F(GifPageTest, CapturedFramesGrowTheGlobalSizeAndGetPositionalNames)
{
    store.addFrame(solid(320, 240, Qt::red), QStringLiteral("a"));
    store.addFrame(solid(400, 200, Qt::green), QStringLiteral("b"));
    click("SpeedButton23");
    EXPECT_EQ(project.globalSize, QSize(400, 240));
    EXPECT_EQ(names(), (QStringList{"Image 1", "Image 2"}));
    EXPECT_EQ(control<QSpinBox>("GSizeWUp")->value(), 400);
    EXPECT_EQ(control<QSpinBox>("GSizeHUp")->value(), 240);
    EXPECT_EQ(project.NumGif, (std::vector<int>{0, 1}));
    // Each frame is also written as a file in the work folder.
    EXPECT_TRUE(QFile::exists(project.framePath(1)));
    EXPECT_EQ(list()->currentRow(), -1);  // selection and view unchanged
}

TEST_F(GifPageTest, AddImageInsertsBeforeTheSelectionAndShowsTheLastRow)
{
    addImage(solid(100, 80, Qt::red));     // A, sets the size
    addImage(solid(300, 300, Qt::green));  // B, larger: clipped, size unchanged
    EXPECT_EQ(project.globalSize, QSize(100, 80));
    // [B, A] now (B went before the selected A); select B (row 0) ... rebuild [A, B] with B selected.
    project.swapFrames(0, 1);
    // After the swap the list reads [A, B], so row 1 is B, and C goes in before it, giving [A, C,
    // B] as red, blue, green.
    selectRow(1);
    addImage(solid(50, 50, Qt::blue));     // C
    EXPECT_EQ(frameColor(0), QColor(Qt::red));
    EXPECT_EQ(frameColor(1), QColor(Qt::blue));
    EXPECT_EQ(frameColor(2), QColor(Qt::green));
    EXPECT_EQ(names(), (QStringList{"Image 1", "Image 2", "Image 3"}));
    // The current row is the last one, B. The view paints B on the 100x80 global canvas, while the
    // label reports B's own 300x300.
    EXPECT_EQ(list()->currentRow(), 2);
    EXPECT_EQ(view().pixelColor(10, 10), QColor(Qt::green));
    EXPECT_EQ(view().size(), QSize(100, 80));
    EXPECT_EQ(control<QLabel>("Label77")->text(), QStringLiteral("Size: 300x300"));
}

TEST_F(GifPageTest, EmptyImageWithoutSelectionGoesFirstAndLeavesTheView)
{
    addImage(solid(60, 40, Qt::red));
    // Both selection and current row are cleared, to take the branch with nothing selected.
    list()->clearSelection();
    list()->setCurrentRow(-1);
    const QImage before = view();
    // The empty image goes in at row 0, white, at the 60x40 global size. The view keeps the image
    // it showed before.
    click("SpeedButton20");
    EXPECT_EQ(project.count(), 2);
    EXPECT_EQ(frameColor(0), QColor(Qt::white));
    EXPECT_EQ(project.framePicture(0)->size(), QSize(60, 40));
    EXPECT_EQ(view(), before);
}

TEST_F(GifPageTest, RemovingKeepsPositionalNamesAndSelectsTheFollower)
{
    for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
        store.addFrame(solid(20, 20, c), QStringLiteral("f"));
    click("SpeedButton23");
    selectRow(1);
    // The path is taken before removal, to check afterwards that the frame's file is deleted.
    const QString middle = project.framePath(1);
    // The confirmation answer must be queued before the click that asks for it.
    dialogs.answerConfirm(true);
    click("SpeedButton21");
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm).last(),
              QStringLiteral("This image will be deleted. Are you sure?"));
    EXPECT_FALSE(QFile::exists(middle));
    // The names are renumbered by position, and the follower (blue, formerly row 2) becomes
    // current at row 1.
    EXPECT_EQ(names(), (QStringList{"Image 1", "Image 2"}));
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_EQ(view().pixelColor(5, 5), QColor(Qt::blue));
    dialogs.answerConfirm(true);
    click("SpeedButton21");  // the last row: the new last one is selected
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(view().pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(GifPageTest, RemoveAllThenEmptyImageContinuesTheCounter)
{
    addImage(solid(30, 30, Qt::red));
    addImage(solid(30, 30, Qt::green));
    dialogs.answerConfirm(true);
    // Remove all, confirmed. The project empties and the global size falls back to 0x0.
    click("SpeedButton22");
    EXPECT_EQ(project.count(), 0);
    EXPECT_EQ(project.globalSize, QSize(0, 0));
    EXPECT_EQ(control<QLabel>("Label77")->text(), QStringLiteral("Size: 0x0"));
    project.background = QColor(10, 20, 30);
    // With no global size, the empty image is 100x100 in the project's background colour. NumGif
    // is {2}, not {0}, so numbering continues after the two removed frames instead of restarting.
    click("SpeedButton20");
    EXPECT_EQ(project.NumGif, std::vector<int>{2});
    EXPECT_EQ(project.globalSize, QSize(100, 100));
    EXPECT_EQ(frameColor(0), QColor(10, 20, 30));
}

TEST_F(GifPageTest, SeriesAppendsInListOrderAndEmptiesTheListEvenOnCancel)
{
    const QString a = picture(QStringLiteral("a.png"), solid(40, 30, Qt::red));
    const QString b = picture(QStringLiteral("b.png"), solid(80, 60, Qt::blue));
    // The series hook fills ListBox1 with b then a and returns false, acting as a cancelled
    // dialog. Nothing is added, yet the series' path list is emptied.
    page.runSeries = [&](TForm22& dialog) {
        dialog.findChild<QListWidget*>(QStringLiteral("ListBox1"))->addItems({b, a});
        return false;
    };
    click("SpeedButton26");
    EXPECT_EQ(project.count(), 0);
    EXPECT_TRUE(series.paths().isEmpty());
    page.runSeries = [&](TForm22& dialog) {
        dialog.findChild<QListWidget*>(QStringLiteral("ListBox1"))->addItems({b, a});
        // Accepted this time, so the frames are appended in list order (b, then a) and the global
        // size comes from b alone.
        return true;
    };
    click("SpeedButton26");
    EXPECT_EQ(names(), (QStringList{"Image 1", "Image 2"}));
    EXPECT_EQ(frameColor(0), QColor(Qt::blue));
    EXPECT_EQ(frameColor(1), QColor(Qt::red));
    EXPECT_EQ(project.globalSize, QSize(80, 60));  // set by the first file only
    EXPECT_TRUE(series.paths().isEmpty());
    EXPECT_EQ(list()->currentRow(), -1);
}

TEST_F(GifPageTest, OffsetMovesTheFrameOnTheCanvas)
{
    // Left half red, right half blue, over a green background, so each offset shows as a shift of
    // the colour boundary.
    QImage stripes(100, 100, QImage::Format_RGB888);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y)
            stripes.setPixelColor(x, y, x < 50 ? QColor(Qt::red) : QColor(Qt::blue));
    project.background = Qt::green;
    addImage(stripes);
    selectRow(0);
    // The spin boxes write the current frame's offsets. With (-50, 10), canvas x 0 to 49 shows
    // source x 50 to 99 (blue), rows 0 to 9 show background, and canvas (50, 50) is past the
    // shifted frame, so it is green.
    control<QSpinBox>("UpDown18")->setValue(-50);
    control<QSpinBox>("UpDown19")->setValue(10);
    EXPECT_EQ(project.OffX[0], -50);
    EXPECT_EQ(project.OffY[0], 10);
    EXPECT_EQ(view().pixelColor(0, 9), QColor(Qt::green));
    EXPECT_EQ(view().pixelColor(0, 10), QColor(Qt::blue));
    EXPECT_EQ(view().pixelColor(49, 99), QColor(Qt::blue));
    EXPECT_EQ(view().pixelColor(50, 50), QColor(Qt::green));
}

// Whatever moves the current row (the arrow keys here), the size label, the
// offset boxes and the view follow it, and the next offset edit lands on the
// frame now current, not on the one left behind.
TEST_F(GifPageTest, KeyboardSelectionFollowsTheCurrentRow)
{
    addImage(solid(40, 30, Qt::red));
    // The second image goes before the selected first one, so row 1 is the red 40x30 frame, and it
    // takes the offset (7, 5).
    addImage(solid(20, 10, Qt::blue));  // inserted before the selection: [blue, red]
    selectRow(1);
    control<QSpinBox>("UpDown18")->setValue(7);
    control<QSpinBox>("UpDown19")->setValue(5);
    ASSERT_EQ(project.offset(1), QPoint(7, 5));

    list()->setFocus();
    // The current row is moved by a key, not by a mouse click, to check that the label, spin boxes
    // and view follow any change of current row.
    QTest::keyClick(list(), Qt::Key_Up);
    ASSERT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(control<QLabel>("Label77")->text(), QStringLiteral("Size: 20x10"));
    EXPECT_EQ(control<QSpinBox>("UpDown18")->value(), 0);
    EXPECT_EQ(control<QSpinBox>("UpDown19")->value(), 0);
    EXPECT_EQ(view().pixelColor(5, 5), QColor(Qt::blue));

    // An offset edit now lands on frame 0, while frame 1 keeps (7, 5).
    control<QSpinBox>("UpDown18")->setValue(3);
    EXPECT_EQ(project.offset(0), QPoint(3, 0));
    EXPECT_EQ(project.offset(1), QPoint(7, 5));  // the frame left behind keeps its own

    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(control<QLabel>("Label77")->text(), QStringLiteral("Size: 40x30"));
    EXPECT_EQ(control<QSpinBox>("UpDown18")->value(), 7);
    EXPECT_EQ(control<QSpinBox>("UpDown19")->value(), 5);
}

// A canvas larger than the screen grows the window up to the screen's
// available area, no further, and the frame page scrolls to the rest.
TEST(GifPageLargeCanvas, GrowsUpToTheScreenThenScrolls)
{
    test::ScratchDir work;
    test::ScratchDir files;
    ScriptedDialogs dialogs;
    FrameStore store;
    // This test builds its own page, so it gives the store the bare scratch folder as its work
    // folder.
    store.setWorkFolder(work.path() + u'/');
    GifProject project{store};
    QProgressBar progress;
    TForm22 series{dialogs};
    QWidget window;
    // The page sits in a plain window through a layout, so the page's growth can resize the
    // window. The layout owns the page.
    auto* layout = new QVBoxLayout(&window);
    auto* page = new GifAnimatorPage(project, dialogs, &progress, series);
    layout->addWidget(page);
    window.resize(700, 500);
    window.show();
    const QString big = files.file(QStringLiteral("big.png"));
    test::patternImage(1920, 1080, 5).save(big);
    dialogs.answerOpenFile(big);
    page->findChild<QAbstractButton*>(QStringLiteral("SpeedButton19"))->click();
    // Lets pending resize and layout events run before the sizes are measured.
    QCoreApplication::processEvents();

    const QSize available = window.screen()->availableSize();
    EXPECT_LE(window.width(), available.width());
    EXPECT_LE(window.height(), available.height());
    // Both scroll ranges must be above zero, because a 1920x1080 canvas cannot fit inside the
    // screen-bounded window.
    auto* tab = page->findChild<QScrollArea*>(QStringLiteral("GIFframeViewTab"));
    ASSERT_NE(tab, nullptr);
    EXPECT_GT(tab->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(tab->verticalScrollBar()->maximum(), 0);
    tab->horizontalScrollBar()->setValue(tab->horizontalScrollBar()->maximum());
    tab->verticalScrollBar()->setValue(tab->verticalScrollBar()->maximum());
    const QRect shown = tab->viewport()->rect();
    const QPoint corner = page->findChild<GifFrameView*>(QStringLiteral("GIFview"))
                              ->mapFrom(tab->viewport(), shown.bottomRight());
    EXPECT_EQ(corner, QPoint(1919, 1079)) << "the canvas' far corner can be scrolled into view";
    test::saveScreenshot(window, QStringLiteral("gif_page_large_canvas.png"));
}

// The open dialog of "Adds an image" shows the ordinary pointer; the busy
// cursor only covers the loading that follows.
TEST_F(GifPageTest, AddImageDialogIsNotCoveredByTheBusyCursor)
{
    // Records whether an override cursor is set at the moment the open dialog is requested, then
    // returns the scripted answer. `busy` starts true, so the check also fails if the dialog is
    // never asked for.
    struct CursorAtOpen : ScriptedDialogs {
        bool busy = true;
        std::optional<QString> openFile(const QString& title, const QString& directory,
                                        const QStringList& filters) override
        {
            busy = QApplication::overrideCursor() != nullptr;
            return ScriptedDialogs::openFile(title, directory, filters);
        }
    } watching;
    // A second page on the fixture's project, using the watching dialogs.
    GifAnimatorPage other{project, watching, &progress, series};
    // No file chosen, as a cancelled dialog. Afterwards no override cursor may remain.
    watching.answerOpenFile(std::nullopt);
    other.findChild<QAbstractButton*>(QStringLiteral("SpeedButton19"))->click();
    EXPECT_FALSE(watching.busy);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(GifPageTest, CopyToCapturedFramesUsesSixDigitCaptions)
{
    addImage(solid(10, 10, Qt::red));
    addImage(solid(10, 10, Qt::green));
    // Each frame is copied to the captured frames with its 1-based position in six digits as the
    // caption.
    click("SpeedButton3");
    EXPECT_EQ(store.captions(), (QStringList{"[000001]", "[000002]"}));
    project.ImportedGifName = QStringLiteral("clip.gif");
    // With ImportedGifName set, the captions carry that name before the bracketed number. The
    // store's last caption is then the second frame's.
    click("SpeedButton3");
    EXPECT_EQ(store.captions().last(), QStringLiteral("clip.gif[000002]"));
}

TEST_F(GifPageTest, PasteWithoutPictureWarnsWithSingleYes)
{
    addImage(solid(10, 10, Qt::red));
    selectRow(0);
    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    // A clipboard holding only text draws a single warning with a "Yes" button.
    click("SpeedButton16");
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::WarningYes),
              QStringList{QStringLiteral("Clipboard does not contain graphic objects")});
    project.OffX[0] = 3;
    QGuiApplication::clipboard()->setImage(solid(12, 8, Qt::blue));
    // A pasted picture replaces frame 0's own picture at its size (12x8) and resets the offset set
    // just before to 0.
    click("SpeedButton16");
    EXPECT_EQ(project.framePicture(0)->size(), QSize(12, 8));
    EXPECT_EQ(project.OffX[0], 0);
}

TEST_F(GifPageTest, ImportThreeFramesOfMixedSizesThenSaveReimportAndSplit)
{
    const QString gifPath = files.file(QStringLiteral("walk.gif"));
    {
        QFile file(gifPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A 120x90 screen with three frames at (0, 0) of differing sizes and delays of 3, 3 and 10
        // hundredths.
        file.write(gif_bytes::gif(120, 90, {{0, 0, 100, 80, 1, 3}, {0, 0, 120, 60, 2, 3}, {0, 0, 90, 90, 3, 10}}));
    }
    page.importGif(gifPath);
    EXPECT_EQ(names(), (QStringList{"Image 1", "Image 2", "Image 3"}));
    EXPECT_EQ(project.globalSize, QSize(120, 90));
    // 3 hundredths is under the 4 the delay rule accepts, so FrameDelay is not 30. It reads 100,
    // shown in Edit2.
    EXPECT_EQ(project.FrameDelay, 100);
    EXPECT_EQ(control<QLineEdit>("Edit2")->text(), QStringLiteral("100"));
    EXPECT_EQ(project.ImportedGifName, QStringLiteral("walk.gif"));
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList());

    // Save: proposed name from the imported path; the saved file imports again.
    const QString saved = files.file(QStringLiteral("saved.gif"));
    dialogs.answerSaveFile(SaveFileAnswer{saved, 1});
    click("SpeedButton9");
    // The proposed save name is the imported file's name in its own folder. The reread keeps each
    // frame's own delay, so frame 2 still has 10.
    EXPECT_EQ(dialogs.saveRequests().back().fileName, files.file(QStringLiteral("walk.gif")));
    const GifReadResult reread = ReadGifFile(saved);
    ASSERT_EQ(reread.frames.size(), 3u);
    EXPECT_EQ(reread.frames[0].picture.size(), QSize(120, 90));
    EXPECT_EQ(reread.frames[2].delay, 10);

    // Saving again over it asks first; No writes nothing.
    QFile::remove(saved);
    // Leaves an empty file at the target, so saving hits the replace prompt.
    QFile(saved).open(QIODevice::WriteOnly);
    dialogs.answerSaveFile(SaveFileAnswer{saved, 1});
    dialogs.answerConfirm(false);
    click("SpeedButton9");
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm).last(),
              saved + QStringLiteral(" already exists.\r\nDo you want to replace it?"));
    // Answering No keeps the existing file at 0 bytes.
    EXPECT_EQ(QFileInfo(saved).size(), 0);

    // Split: proposed name, six-digit numbers, lower-case extension, the
    // frames as imported (composed on the GIF's screen).
    const QString out = files.file(QStringLiteral("Shot.PNG"));
    dialogs.answerSaveFile(SaveFileAnswer{out, 4});
    // The split proposal is the imported name with a .jpg extension. The files written use
    // six-digit numbers and a lower-case .png. Frame 2, 120x60 on its own, comes out at the 120x90
    // screen size.
    click("SplitGIF");
    EXPECT_EQ(dialogs.saveRequests().back().fileName, files.file(QStringLiteral("walk.jpg")));
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(QFile::exists(files.file(QStringLiteral("Shot00000%1.png").arg(k)))) << k;
    EXPECT_EQ(QImage(files.file(QStringLiteral("Shot000002.png"))).size(), QSize(120, 90));
}

// A project that was not imported gets a real proposed name, not a bare
// ".gif" that would be written as a hidden file; replacing asks once.
TEST_F(GifPageTest, SaveWithoutImportProposesAnimationGifAndAsksOnceToReplace)
{
    addImage(solid(30, 20, Qt::red));
    const QString target = files.file(QStringLiteral("animation.gif"));
    // The target exists already, so exactly one confirmation is expected before the one frame is
    // written.
    QFile(target).open(QIODevice::WriteOnly);
    dialogs.answerSaveFile(SaveFileAnswer{target, 1});
    dialogs.answerConfirm(true);
    click("SpeedButton9");
    EXPECT_EQ(dialogs.saveRequests().back().fileName, QStringLiteral("animation.gif"));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm).size(), 1);
    EXPECT_EQ(ReadGifFile(target).frames.size(), 1u);
}

TEST_F(GifPageTest, StopShowsOnlyWhileSavingAndLeavesTheEarlierFileAsItWas)
{
    for (QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
        addImage(solid(30, 20, colour));
    const QString saved = files.file(QStringLiteral("saved.gif"));
    {
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    // The Stop button must be hidden before a save, visible only while one runs, and hidden again
    // after.
    auto* stop = control<QPushButton>("btStopGifSave");
    EXPECT_FALSE(stop->isVisible());
    // The user presses Stop once the first frame is done.
    bool pressed = false;
    // When the bar reaches 1 with Stop visible and enabled, the button is clicked with the mouse,
    // as a user pressing it after the first frame.
    const QMetaObject::Connection press = QObject::connect(&progress, &QProgressBar::valueChanged, [&](int value) {
        if (value == 1 && stop->isVisible() && stop->isEnabled()) {
            QTest::mouseClick(stop, Qt::LeftButton);
            pressed = true;
        }
    });
    dialogs.answerSaveFile(SaveFileAnswer{saved, 1});
    dialogs.answerConfirm(true);
    click("SpeedButton9");
    // Disconnected so the second save below runs to the end.
    QObject::disconnect(press);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(stop->isVisible());
    EXPECT_EQ(progress.value(), 0);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList());
    QFile kept(saved);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The stopped save leaves the earlier content untouched, and no other file whose name starts
    // with "saved" is left in the folder.
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    kept.close();
    EXPECT_EQ(QDir(files.path()).entryList({QStringLiteral("saved*")}, QDir::Files), QStringList{"saved.gif"});

    // The next save runs to the end.
    dialogs.answerSaveFile(SaveFileAnswer{saved, 1});
    dialogs.answerConfirm(true);
    click("SpeedButton9");
    EXPECT_EQ(ReadGifFile(saved).frames.size(), 3u);
}

TEST_F(GifPageTest, MalformedImportKeepsWhatDecodedAndNamesTheFile)
{
    const QString gifPath = files.file(QStringLiteral("broken.gif"));
    QFile file(gifPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray whole = gif_bytes::gif(4, 4, {{0, 0, 2, 2, 1, 20}, {0, 0, 2, 2, 1, 2}});
    // Cutting the last 6 bytes breaks the second frame. The first one still decodes, and its 20
    // hundredths become a FrameDelay of 200 ms.
    file.write(whole.left(whole.size() - 6)); // the second frame breaks off
    file.close();
    page.importGif(gifPath);
    EXPECT_EQ(project.count(), 1);
    EXPECT_EQ(project.FrameDelay, 200);
    ASSERT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error).size(), 1);
    // Exactly one error, and it names the file's full path.
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Error)[0].contains(gifPath));
}

TEST_F(GifPageTest, SaveAndPreviewRefuseADelayOutOfRange)
{
    addImage(solid(10, 10, Qt::red));
    addImage(solid(10, 10, Qt::green));
    control<QLineEdit>("Edit2")->setText(QStringLiteral("20"));
    // 20 ms is under the 40 ms floor, so both Save and Preview show the same warning, and no save
    // dialog is ever requested.
    click("SpeedButton9");
    auto* preview = control<QPushButton>("btGIFpreview");
    preview->click();
    const QString warning = QStringLiteral("The frame delay should be 40...90000 millisecond.\r\nPut the correct value.");
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::WarningYes), (QStringList{warning, warning}));
    // The preview button still toggles to checked despite the warning. A second click unchecks it
    // and brings back the frame view tab.
    EXPECT_TRUE(preview->isChecked());
    EXPECT_TRUE(dialogs.saveRequests().empty());
    preview->click();
    EXPECT_FALSE(preview->isChecked());
    EXPECT_EQ(control<QStackedWidget>("PageControl3")->currentWidget()->objectName(), QStringLiteral("GIFframeViewTab"));
    control<QLineEdit>("Edit2")->setText(QStringLiteral("x"));
    // After non-numeric text, FrameDelay reads 500, so the out-of-range 20 is not what it holds.
    EXPECT_EQ(project.FrameDelay, 500);
}

TEST_F(GifPageTest, PreviewPlaysComposedFramesBackwardInALoop)
{
    addImage(solid(10, 10, Qt::red));    // A
    addImage(solid(10, 10, Qt::green));  // goes before A: [B, A]
    project.swapFrames(0, 1);            // [A, B]
    addImage(solid(10, 10, Qt::blue));   // [C?] inserted before the selection
    // Order the lists as A, B, C for the check.
    std::vector<QColor> order;
    for (int k = 0; k < 3; ++k)
        order.push_back(frameColor(k));
    // The direction radio button is found by its text, "backward".
    for (QRadioButton* button : control("RadioGroup1")->findChildren<QRadioButton*>())
        if (button->text() == QLatin1String("backward"))
            button->click();
    EXPECT_TRUE(project.backward);
    control<QLineEdit>("Edit2")->setText(QStringLiteral("40"));
    click("btGIFpreview");
    auto* preview = control<GifPreviewView>("GIFpreview");
    EXPECT_EQ(control<QStackedWidget>("PageControl3")->currentWidget()->objectName(), QStringLiteral("GIFpreviewTab"));
    ASSERT_EQ(preview->count(), 3);
    for (int k = 0; k < 3; ++k) {
        // Played backward, preview picture k is row 2-k. Each composed picture is shown for the 40
        // ms entered.
        EXPECT_EQ(preview->picture(k).pixelColor(1, 1), order[size_t(2 - k)]) << k;
        EXPECT_EQ(preview->displayTime(k), 40);
    }
    EXPECT_TRUE(preview->playing());
    // It wraps round after the last picture.
    std::vector<int> shown;
    // Connected after play has started. With three pictures the indices run 1, 2, 0, …, so picture
    // 0 coming third shows the wrap-around.
    QObject::connect(preview, &GifPreviewView::pictureShown, [&](int index) { shown.push_back(index); });
    test::waitUntil([&] { return shown.size() >= 4; });
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], 1);
    EXPECT_EQ(shown[2], 0);
    // Selecting a frame stops it and shows the frame view again.
    selectRow(0);
    EXPECT_FALSE(preview->playing());
    EXPECT_EQ(preview->count(), 0);
}

TEST_F(GifPageTest, ResizeAllScalesEveryFileAndSetsTheGlobalSize)
{
    for (QSize size : {QSize(320, 240), QSize(200, 100), QSize(640, 480)})
        store.addFrame(solid(size.width(), size.height(), Qt::red), QStringLiteral("f"));
    click("SpeedButton23");
    page.runImageSize = [](TfImageSize& dialog) {
        // The dialog opens with width 320, the first frame's width, not the 640 of the 640x480
        // global size.
        EXPECT_EQ(dialog.widthEdit()->text(), QStringLiteral("320"));
        dialog.widthEdit()->setText(QStringLiteral("160"));
        dialog.heightEdit()->setText(QStringLiteral("120"));
        dialog.antialiasing()->setChecked(false);
        return true;
    };
    click("btResizeAll");
    EXPECT_EQ(project.globalSize, QSize(160, 120));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(project.framePicture(k)->size(), QSize(160, 120)) << k;
    // Afterwards row 0 is current and the progress bar is back at 0.
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(progress.value(), 0);

    page.runImageSize = [](TfImageSize& dialog) {
        // A non-integer width gives the error text shown below and leaves the global size as it
        // was.
        dialog.widthEdit()->setText(QStringLiteral("abc"));
        return true;
    };
    click("btResizeAll");
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{QStringLiteral("'abc' is not a valid integer value")});
    EXPECT_EQ(project.globalSize, QSize(160, 120));
}

TEST_F(GifPageTest, RotateAllTurnsFilesAndKeepsTheGlobalSize)
{
    store.addFrame(solid(320, 240, Qt::red), QStringLiteral("f"));
    click("SpeedButton23");
    // Returning false acts as a cancelled dialog, so the file is left at 320x240.
    page.runRotate = [](TfRotate&) { return false; };
    click("btRotateAll");
    EXPECT_EQ(project.framePicture(0)->size(), QSize(320, 240));
    // Accepted only when the dialog reports 270 degrees. The file turns to 240x320 while the
    // global size stays 320x240.
    page.runRotate = [](TfRotate& dialog) { return dialog.degrees() == 270; };  // "90° Clockwise" preset
    click("btRotateAll");
    EXPECT_EQ(project.framePicture(0)->size(), QSize(240, 320));
    EXPECT_EQ(project.globalSize, QSize(320, 240));
}

TEST_F(GifPageTest, ControlRowsFollowTheProject)
{
    // Finds the row for a control by its object name and evaluates its `enabledWhen`. A name with
    // no row records a failure and counts as disabled.
    const auto enabled = [this](const char* name) {
        for (const GifAnimatorPage::ControlRow& row : page.controlRows())
            if (row.control->objectName() == QLatin1String(name))
                return row.enabledWhen();
        ADD_FAILURE() << name;
        return false;
    };
    EXPECT_FALSE(enabled("SpeedButton23"));
    EXPECT_FALSE(enabled("SpeedButton22"));
    // One frame is enough to enable SpeedButton22. btGIFpreview is enabled only once a second
    // frame is added.
    addImage(solid(10, 10, Qt::red));
    EXPECT_TRUE(enabled("SpeedButton22"));
    EXPECT_FALSE(enabled("btGIFpreview"));
    addImage(solid(10, 10, Qt::red));
    EXPECT_TRUE(enabled("btGIFpreview"));
    EXPECT_FALSE(enabled("SpeedButton24"));
    // The last row is current here, so SpeedButton17 is enabled and SpeedButton18 is not.
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_TRUE(enabled("SpeedButton17"));
    EXPECT_FALSE(enabled("SpeedButton18"));
}

} // namespace

namespace {

// Pictures of the page and the series dialog for a person to look at; only
// when the test program is run with --screenshot DIR.
TEST_F(GifPageTest, Screenshots)
{
    // Skipped unless a screenshot folder was given, so ordinary runs write no pictures.
    if (test::screenshotFolder().isEmpty())
        GTEST_SKIP() << "run with --screenshot DIR to save pictures of the page";
    page.resize(565, 560);  // what the main window gives the page after growing for 320 x 240
    for (int k = 0; k < 4; ++k)
        store.addFrame(test::patternImage(320, 240, quint32(k + 1)), QStringLiteral("f"));
    click("SpeedButton23");
    selectRow(1);
    control<QSpinBox>("UpDown18")->setValue(20);
    test::saveScreenshot(page, QStringLiteral("gif_page.png"));

    // Files with mixed extensions for the series dialog to list.
    for (const char* name : {"a.png", "b.png", "c.jpg", "d.gif"})
        test::patternImage(260, 180, 7).save(files.file(QString::fromLatin1(name)));
    series.setFolder(files.path());
    // The folder listing completes later, so the test waits for it before selecting files.
    test::waitUntil([&] { return series.listingReady(); });
    // a.png and b.png are added to the series, then c.jpg is selected and clicked in the shell
    // list before the dialog is shown and captured.
    series.selectFiles({QStringLiteral("a.png"), QStringLiteral("b.png")});
    series.btAddClick();
    series.selectFiles({QStringLiteral("c.jpg")});
    series.ShellListView1Click();
    series.show();
    QCoreApplication::processEvents();
    test::saveScreenshot(series, QStringLiteral("series_dialog.png"));
}

} // namespace
