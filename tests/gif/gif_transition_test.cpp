// "Add" of the GIF page's " Transition effect " group: the nine generated
// frames in the project and the work folder, and the page's buttons.
#include "frames/frame_store.h"
#include "frames/work_bitmap.h"
#include "gif/gif_page.h"
#include "gif/gif_project.h"
#include "gif/gif_transition.h"
#include "gif/gif_transition_form.h"
#include "gif/image_series_dialog.h"
#include "scripted_dialogs.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every composed frame starts from this colour, and expectedFrames passes the same colour to
// GenerateGifTransition, so hand-made and generated frames agree on the uncovered pixels.
const QColor kBackground(10, 20, 30);
// The project's global size; every generated transition frame is this size, which is why its
// offsets are zero.
const QSize kCanvas(40, 30);

QImage solid(QSize size, QColor color)
{
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(color);
    return picture;
}

// Frames 0, 1, 2 of different sizes and offsets on a 40 x 30 canvas.
struct Project {
    // Declared before store and project so the scratch folder exists before the store uses it and
    // is removed only after both are destroyed.
    test::ScratchDir work;
    FrameStore store;
    // Built on store, so store must be declared above it; the member order here gives that.
    GifProject project{store};

    Project()
    {
        // The work folder path gets a trailing slash, so file names can be appended to it
        // directly.
        store.setWorkFolder(work.path() + u'/');
        project.globalSize = kCanvas;
        project.background = kBackground;
        // Red covers the whole canvas; green at (5, -3) loses its top three rows; blue at (-4, 25)
        // loses four columns on the left and five rows at the bottom.
        add(solid({40, 30}, Qt::red), {0, 0});
        add(solid({20, 10}, Qt::green), {5, -3});
        add(solid({10, 10}, Qt::blue), {-4, 25});
    }

    void add(const QImage& picture, QPoint offset)
    {
        // The picture is first written as a frame file, then appended; the offsets go into the
        // last OffX and OffY entries, which appendFrame has just grown.
        project.appendFrame(project.storeFrameFile(picture));
        project.OffX.back() = offset.x();
        project.OffY.back() = offset.y();
    }

    std::vector<QImage> framePictures(int first, int count) const
    {
        std::vector<QImage> pictures;
        // Reads back the frames at positions first to first + count - 1 from their files in the
        // work folder.
        for (int k = first; k < first + count; ++k)
            pictures.push_back(ReadWorkBitmap(project.framePath(k)));
        return pictures;
    }
};

// A frame drawn by hand at its offset on the background.
QImage composedByHand(const QImage& picture, QPoint offset)
{
    QImage canvas = solid(kCanvas, kBackground);
    // QPainter clips the picture to the canvas, so the parts at negative offsets or past the edges
    // are dropped.
    QPainter(&canvas).drawImage(offset, picture);
    return canvas;
}

std::vector<QImage> expectedFrames(const QImage& a, const QImage& b, GifTransitionKind kind)
{
    std::vector<QImage> frames;
    // The kind source returns the same effect on every step, and the sink keeps a deep copy of
    // each frame and returns true so that all nine are made.
    GenerateGifTransition(a, b, kBackground, [kind] { return kind; }, [&](int, const QImage& frame) {
        frames.push_back(frame.copy());
        return true;
    });
    return frames;
}

} // namespace

TEST(AddGifTransition, InsertsNineComposedFramesBetweenTheCurrentFrameAndTheNext)
{
    Project p;
    // Frame 1 (green) is current and frame 2 (blue) is next; effect 0 is used for every step.
    const int added = AddGifTransition(p.project, 1, [] { return 0; });
    EXPECT_EQ(added, 9);
    // The three stored frames hold numbers 0 to 2, so the nine new files take 3 to 11 and sit
    // between 1 and 2; the counter ends at 3 + 9 = 12.
    EXPECT_EQ(p.project.NumGif, (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2}));
    EXPECT_EQ(p.project.OffX, (std::vector<int>{0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, -4}));
    EXPECT_EQ(p.project.OffY, (std::vector<int>{0, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 25}));
    EXPECT_EQ(p.store.counters().nextGifFrame, 12);

    // A and B carry their offsets and the background; the new frames are
    // full-size files of the work folder.
    const std::vector<QImage> expected = expectedFrames(composedByHand(solid({20, 10}, Qt::green), {5, -3}),
                                                        composedByHand(solid({10, 10}, Qt::blue), {-4, 25}), 0);
    // Positions 2 to 10 hold the new frames, whose files are g3.bmp to g11.bmp.
    const std::vector<QImage> written = p.framePictures(2, 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(QFile::exists(p.work.file(QStringLiteral("g%1.bmp").arg(3 + i))));
        EXPECT_EQ(test::imageDifference(expected[size_t(i)], written[size_t(i)]), "") << "frame " << i + 1;
    }
}

TEST(AddGifTransition, ReadsTheEffectAtEveryStep)
{
    Project p;
    int asked = 0;
    // LeftRight for the first four frames, then UpDown.
    AddGifTransition(p.project, 0, [&] { return ++asked <= 4 ? 2 : 4; });
    // The effect source is called once per generated frame: nine calls, with no extra call before
    // or after the run.
    EXPECT_EQ(asked, 9);
    const QImage a = composedByHand(solid({40, 30}, Qt::red), {0, 0});
    const QImage b = composedByHand(solid({20, 10}, Qt::green), {5, -3});
    int step = 0;
    std::vector<QImage> expected;
    // The same 2, 2, 2, 2, then 4 sequence is replayed, so frame i of both runs uses the same
    // effect.
    GenerateGifTransition(a, b, kBackground, [&] { return ++step <= 4 ? 2 : 4; }, [&](int, const QImage& frame) {
        expected.push_back(frame.copy());
        return true;
    });
    // Frame 0 is current, so the new frames take positions 1 to 9.
    const std::vector<QImage> written = p.framePictures(1, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(test::imageDifference(expected[size_t(i)], written[size_t(i)]), "") << "frame " << i + 1;
}

TEST(AddGifTransition, ReportsProgressToElevenAndStopsWhenAsked)
{
    Project p;
    std::vector<int64_t> reported;
    const int added = AddGifTransition(p.project, 0, [] { return 1; }, [&](int64_t done, int64_t total) {
        EXPECT_EQ(total, 11);
        reported.push_back(done);
        // Reports run 0, then 2, 3 and 4; the callback first returns false at 4, after three
        // frames, and a last report of 11 still follows.
        return done < 4;
    });
    // The frame of step 3 is finished, then the run ends; what was made stays.
    EXPECT_EQ(added, 3);
    EXPECT_EQ(reported, (std::vector<int64_t>{0, 2, 3, 4, 11}));
    // The three new numbers 3, 4 and 5 go after frame 0; frames 1 and 2 move back two places.
    EXPECT_EQ(p.project.NumGif, (std::vector<int>{0, 3, 4, 5, 1, 2}));
    EXPECT_EQ(p.store.counters().nextGifFrame, 6);
}

TEST(AddGifTransition, GeneratesNothingWithoutANextFrameOrACanvas)
{
    struct Case {
        const char* what;
        int current;
        QSize canvas;
    };
    // Each case must leave the three frames, the counter and the three files in the work folder as
    // they were.
    const Case cases[] = {
        {"no frame selected", -1, kCanvas},
        {"the last frame", 2, kCanvas},
        {"beyond the list", 7, kCanvas},
        {"an empty canvas", 0, QSize(0, 30)},
    };
    for (const Case& c : cases) {
        Project p;
        p.project.globalSize = c.canvas;
        EXPECT_EQ(AddGifTransition(p.project, c.current, [] { return 0; }), 0) << c.what;
        EXPECT_EQ(p.project.count(), 3) << c.what;
        EXPECT_EQ(p.store.counters().nextGifFrame, 3) << c.what;
        EXPECT_EQ(QDir(p.work.path()).entryList(QDir::Files).size(), 3) << c.what;
    }
}

TEST(AddGifTransition, AMissingFrameFileShowsThePictureReadBeforeIt)
{
    Project p;
    // Frame 2's file is removed before the run, so there is nothing to read for B.
    QFile::remove(p.project.framePath(2));
    AddGifTransition(p.project, 1, [] { return 2; });
    // B is frame 1's green picture, placed at frame 2's offset.
    const std::vector<QImage> expected = expectedFrames(composedByHand(solid({20, 10}, Qt::green), {5, -3}),
                                                        composedByHand(solid({20, 10}, Qt::green), {-4, 25}), 2);
    // Only the ninth new frame, at position 10, is compared.
    EXPECT_EQ(test::imageDifference(expected[8], p.framePictures(10, 1)[0]), "");
}

TEST(AddGifTransition, StopsWhenTheProjectChangesUnderIt)
{
    Project p;
    // An event handled during the run removes every frame.
    const int added = AddGifTransition(p.project, 1, [] { return 0; }, [&](int64_t done, int64_t) {
        if (done == 3)
            p.project.removeAll();
        return true;
    });
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(p.project.empty());
}

namespace {

class GifTransitionPageTest : public ::testing::Test {
protected:
    GifTransitionPageTest()
    {
        // The work subfolder is made before the store is pointed at it.
        QDir().mkpath(work.file(QStringLiteral("work")));
        store.setWorkFolder(work.file(QStringLiteral("work")) + u'/');
        // Three 30 x 20 frames of different colours, all stored under the name "frame".
        for (const QColor color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
            store.addFrame(solid({30, 20}, color), QStringLiteral("frame"));
        page.show();
        // The page is shown and SpeedButton23 is clicked once; every test starts from that state.
        button("SpeedButton23")->click();
    }

    QAbstractButton* button(const char* name) { return page.findChild<QAbstractButton*>(QString::fromLatin1(name)); }
    QListWidget* list(const char* name) { return page.findChild<QListWidget*>(QString::fromLatin1(name)); }
    // A click on the row, as the user selects a frame.
    void select(int row)
    {
        QListWidget* rows = list("ListBox3");
        // A negative row only clears the current row; no click is made.
        if (row < 0) {
            rows->setCurrentRow(-1);
            return;
        }
        // The row is scrolled into view first, so its visual rectangle lies inside the viewport
        // and the click lands on it.
        rows->scrollToItem(rows->item(row));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(row)).center());
    }
    // What the main window's control timer does every 500 ms.
    void applyControlRows()
    {
        // Each control is enabled by its own predicate; the tests call this after changing the
        // selection, because nothing else re-evaluates the predicates here.
        for (const GifAnimatorPage::ControlRow& row : page.controlRows())
            row.control->setEnabled(row.enabledWhen());
    }
    QStringList names()
    {
        QStringList texts;
        // The texts of ListBox3's rows, top to bottom.
        for (int row = 0; row < list("ListBox3")->count(); ++row)
            texts << list("ListBox3")->item(row)->text();
        return texts;
    }

    test::ScratchDir work;
    ScriptedDialogs dialogs;
    FrameStore store;
    GifProject project{store};
    QProgressBar progress;
    TForm22 series{dialogs};
    // Declared last because it is built from the project, dialogs, progress bar and series form;
    // it is therefore destroyed first.
    GifAnimatorPage page{project, dialogs, &progress, series};
};

} // namespace

TEST_F(GifTransitionPageTest, AddIsEnabledOnlyForAFrameWithANextOne)
{
    struct Case {
        int row;
        bool addEnabled;
    };
    // Rows 0 and 1 have a next frame; row 2 is the last of three.
    for (const Case c : {Case{-1, false}, Case{0, true}, Case{1, true}, Case{2, false}}) {
        select(c.row);
        // For -1 the selection is cleared as well as the current row.
        if (c.row < 0)
            list("ListBox3")->clearSelection();
        applyControlRows();
        EXPECT_EQ(button("btAddTransition")->isEnabled(), c.addEnabled) << "row " << c.row;
        // Demo stays enabled whatever is selected.
        EXPECT_TRUE(button("btTransitionDemo")->isEnabled()) << "row " << c.row;
    }
}

TEST_F(GifTransitionPageTest, AddInsertsTheChosenEffectAfterTheSelectedFrame)
{
    select(1);
    // Without this the Add button keeps its earlier state, and a disabled button ignores click().
    applyControlRows();
    list("ListBox4")->setCurrentRow(2);  // "LeftRight"
    button("btAddTransition")->click();

    // The nine new numbers go between frames 1 and 2, as in the AddGifTransition test with effect
    // 2.
    EXPECT_EQ(project.NumGif, (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2}));
    QStringList expectedNames;
    for (int k = 1; k <= 12; ++k)
        expectedNames << QStringLiteral("Image %1").arg(k);
    // Rows are named by position, Image 1 to Image 12, not by file number.
    EXPECT_EQ(names(), expectedNames);
    EXPECT_EQ(list("ListBox3")->currentRow(), 1);
    // The selection stays on frame 1 and the progress bar is back at 0 once the run ends.
    EXPECT_EQ(progress.value(), 0);
    // The fifth new frame is half green, half blue.
    const QImage fifth = ReadWorkBitmap(project.framePath(6));
    EXPECT_EQ(fifth.pixelColor(14, 10), QColor(Qt::blue));
    EXPECT_EQ(fifth.pixelColor(15, 10), QColor(Qt::green));

    // Pressed again, the next nine go between the current frame and the first generated one.
    button("btAddTransition")->click();
    // 12 + 9 = 21 frames; the new numbers start at 12 at position 2, and number 3, the first frame
    // of the earlier run, is pushed to position 11.
    EXPECT_EQ(project.count(), 21);
    EXPECT_EQ(project.NumGif.at(2), 12);
    EXPECT_EQ(project.NumGif.at(11), 3);
}

TEST_F(GifTransitionPageTest, DemoShowsTheDemonstrationModally)
{
    QString shownTitle;
    // The window renders before it shows; wait for the modal loop, then close it.
    QTimer closer;
    // A zero interval fires on every pass of the event loop, including the one the modal dialog
    // runs, so the dialog is found and closed as soon as it becomes the active modal widget.
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* demo = qobject_cast<TTransitForm*>(QApplication::activeModalWidget())) {
            shownTitle = demo->windowTitle();
            demo->close();
        }
    });
    closer.start();
    // click() returns only after the modal loop has ended.
    button("btTransitionDemo")->click();
    EXPECT_EQ(shownTitle, "Transition effects");
    // No TTransitForm child is left under the page after it closes.
    EXPECT_EQ(page.findChild<TTransitForm*>(), nullptr) << "destroyed when closed";
}
