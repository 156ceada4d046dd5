// The GIF project's editing operations without the page: how frames enter
// (captured frames, pictures, empty frames), move, take a pasted picture and
// go back to the captured frames, and the window-growing rule of the view.
#include "frames/frame_store.h"
#include "gif/gif_preview.h"
#include "gif/gif_project.h"
#include "gif/gif_split.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Every pixel gets the same colour, so the tests can identify a frame by its pixel (0, 0) alone.
QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(color);
    return image;
}

// Gives the whole file, or an empty array when the file cannot be opened; two unreadable paths
// therefore compare equal, so byte comparisons only mean something when both files exist.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class GifProjectTest : public ::testing::Test {
protected:
    // Members are built in declaration order (work, store, project), so the project is handed a
    // constructed store; the store's work folder, with a trailing slash, is set in the body after
    // that.
    GifProjectTest() { store.setWorkFolder(work.path() + u'/'); }

    // A project of frames with the given colours, at offset (0, 0).
    void addFrames(std::initializer_list<QColor> colours, QSize size = {10, 10})
    {
        // Each picture is appended at index count(), so the frames keep the order of the list.
        for (const QColor& colour : colours)
            project.insertPicture(project.count(), solid(size, colour));
    }
    // Only call this for frames whose file exists; the colour at (0, 0) stands for the whole frame
    // because pictures come from solid().
    QColor colourOf(int index) { return project.framePicture(index).value().pixelColor(0, 0); }
    // All frame colours in index order, so one expectation can check the whole order.
    std::vector<QColor> colours()
    {
        std::vector<QColor> all;
        for (int k = 0; k < project.count(); ++k)
            all.push_back(colourOf(k));
        return all;
    }

    // Scratch folder that holds the store's files for this test.
    test::ScratchDir work;
    FrameStore store;
    // Declared after store so that it is built from an existing store.
    GifProject project{store};
};

TEST_F(GifProjectTest, MovingSwapsWithTheNeighbourAndCarriesTheOffset)
{
    const struct {
        int index;
        int step;
        int expected;  // the frame's new index
        std::vector<QColor> order;
    } cases[] = {
        {1, -1, 0, {Qt::green, Qt::red, Qt::blue}},
        {0, -1, 0, {Qt::red, Qt::green, Qt::blue}},  // no neighbour above
        {1, +1, 2, {Qt::red, Qt::blue, Qt::green}},
        {2, +1, 2, {Qt::red, Qt::green, Qt::blue}},  // no neighbour below
        {-1, +1, -1, {Qt::red, Qt::green, Qt::blue}},  // nothing selected
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " by " << c.step);
        // A fresh project per case, so no case sees frames moved by an earlier one; all of them
        // share the fixture's store.
        GifProject moved{store};
        for (QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
            moved.insertPicture(moved.count(), solid({4, 4}, colour));
        // Index -1 stands for no selection, so there is no frame to give an offset to.
        if (c.index >= 0)
            moved.setOffset(c.index, QPoint(7, -3));
        // moveFrame returns the frame's index afterwards; at either end the index and the order
        // stay as they were, e.g. index 0 moved by -1 returns 0.
        EXPECT_EQ(moved.moveFrame(c.index, c.step), c.expected);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(moved.framePicture(k)->pixelColor(0, 0), c.order[size_t(k)]) << k;
        // The offset (7, -3) must travel with the frame to its new index; with no selection there
        // is nothing to check.
        if (c.expected >= 0) {
            EXPECT_EQ(moved.offset(c.expected), QPoint(7, -3));
        }
    }
}

TEST_F(GifProjectTest, OnlyTheFirstPictureIntoAnEmptyProjectSetsTheGlobalSize)
{
    // The first picture into an empty project fixes globalSize at 100x80.
    project.insertPicture(0, solid({100, 80}, Qt::red));
    EXPECT_EQ(project.globalSize, QSize(100, 80));
    project.insertPicture(0, solid({300, 300}, Qt::green));  // before the red one
    EXPECT_EQ(project.globalSize, QSize(100, 80));
    EXPECT_EQ(colours(), (std::vector<QColor>{Qt::green, Qt::red}));
    // NumGif keeps each frame's number by position: red was numbered 0, green (inserted before it)
    // got 1, so the list reads {1, 0}.
    EXPECT_EQ(project.NumGif, (std::vector<int>{1, 0}));
    EXPECT_EQ(project.offset(0), QPoint(0, 0));

    const QString a = work.file("a.png");
    const QString b = work.file("b.png");
    solid({40, 30}, Qt::blue).save(a);
    solid({80, 60}, Qt::yellow).save(b);
    GifProject series{store};
    // The files are added in list order, so the 80x60 picture comes first and sets the size; the
    // 40x30 one keeps its own size and is not scaled.
    series.appendPictureFiles({b, a});
    EXPECT_EQ(series.globalSize, QSize(80, 60));
    EXPECT_EQ(series.framePicture(0)->size(), QSize(80, 60));
    EXPECT_EQ(series.framePicture(1)->size(), QSize(40, 30));
}

TEST_F(GifProjectTest, EmptyFramesTakeTheBackgroundAndNumbersAreNeverReused)
{
    project.background = QColor(10, 20, 30);
    // With no size set yet, an empty frame is 100x100 and that becomes globalSize.
    project.insertEmptyFrame(0);
    EXPECT_EQ(project.globalSize, QSize(100, 100));
    EXPECT_EQ(project.framePicture(0)->size(), QSize(100, 100));
    EXPECT_EQ(colourOf(0), QColor(10, 20, 30));
    // Once globalSize is set, later empty frames take it.
    project.globalSize = QSize(30, 20);
    project.insertEmptyFrame(0);
    EXPECT_EQ(project.framePicture(0)->size(), QSize(30, 20));
    // After the second insert at 0, the first empty frame is at index 1.
    const QString first = project.framePath(1);
    // removeAll deletes the frame files and resets globalSize to 0x0.
    project.removeAll();
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_EQ(project.globalSize, QSize(0, 0));
    // Numbers 0 and 1 were used before removeAll, so the next frame gets 2.
    project.insertEmptyFrame(0);
    EXPECT_EQ(project.NumGif, std::vector<int>{2});
}

TEST_F(GifProjectTest, APastedPictureReplacesOnlyAFrameWhoseFileExists)
{
    addFrames({Qt::red, Qt::green});
    project.setOffset(0, QPoint(5, 6));
    project.setOffset(1, QPoint(1, 2));
    // Frame 1 stays in the project but no longer has a picture file.
    QFile::remove(project.framePath(1));
    const struct {
        int index;
        bool replaced;
    } cases[] = {{0, true}, {1, false}, {2, false}, {-1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(project.replacePicture(c.index, solid({12, 8}, Qt::blue)), c.replaced) << c.index;
    // The pasted picture brings its own 12x8 size and resets the offset from (5, 6) to (0, 0).
    EXPECT_EQ(project.framePicture(0)->size(), QSize(12, 8));
    EXPECT_EQ(project.offset(0), QPoint(0, 0));
    // A refused frame keeps its missing file and its offset.
    EXPECT_FALSE(project.frameExists(1));
    EXPECT_EQ(project.offset(1), QPoint(1, 2));
}

TEST_F(GifProjectTest, CapturedFramesAreCopiedByteForByteAndGrowTheSize)
{
    store.addFrame(solid({320, 240}, Qt::red), QStringLiteral("a"));
    store.addFrame(solid({50, 50}, Qt::gray), QStringLiteral("gone"));
    store.addFrame(solid({400, 200}, Qt::green), QStringLiteral("b"));
    // The middle captured frame loses its file, so it must be skipped.
    QFile::remove(store.framePath(1));
    std::vector<std::pair<int64_t, int64_t>> reports;
    // The callback gets (done, total) once per captured frame, the missing one included, hence
    // three reports against a total of 3; returning true keeps going.
    project.loadCapturedFrames([&](int64_t done, int64_t total) {
        reports.emplace_back(done, total);
        return true;
    });
    // Each side is the larger of the copied frames: width max(320, 400) = 400, height max(240,
    // 200) = 240.
    EXPECT_EQ(project.globalSize, QSize(400, 240));
    ASSERT_EQ(project.count(), 2);
    EXPECT_EQ(bytesOf(project.framePath(0)), bytesOf(store.framePath(0)));
    EXPECT_EQ(bytesOf(project.framePath(1)), bytesOf(store.framePath(2)));
    EXPECT_EQ(reports, (std::vector<std::pair<int64_t, int64_t>>{{1, 3}, {2, 3}, {3, 3}}));

    GifProject stopped{store};
    // Returning false stops the load after the first frame has been copied.
    stopped.loadCapturedFrames([](int64_t, int64_t) { return false; });
    EXPECT_EQ(stopped.count(), 1);  // what was copied before the stop stays
}

TEST_F(GifProjectTest, CopiesBackToTheCapturedFramesWithPositionalCaptions)
{
    addFrames({Qt::red, Qt::green, Qt::blue});
    // The middle frame keeps its place but has no file.
    QFile::remove(project.framePath(1));
    project.copyToCapturedFrames();
    // Captions follow position rather than the count of copied frames: index k gives k + 1 padded
    // to six digits, so indices 0 and 2 give [000001] and [000003].
    EXPECT_EQ(store.captions(), (QStringList{"[000001]", "[000003]"}));
    EXPECT_EQ(store.editorIndex(), 0);
    EXPECT_EQ(store.framePicture(1).pixelColor(0, 0), QColor(Qt::blue));

    // With ImportedGifName set, the name comes before the number, and the number grows past six
    // digits when needed: 999999 gives 1000000.
    project.ImportedGifName = QStringLiteral("clip.gif");
    const struct {
        int index;
        const char* caption;
    } cases[] = {{6, "clip.gif[000007]"}, {999, "clip.gif[001000]"}, {99999, "clip.gif[100000]"},
                 {999999, "clip.gif[1000000]"}};
    for (const auto& c : cases)
        EXPECT_EQ(project.capturedCaption(c.index), QString::fromLatin1(c.caption));
}

TEST_F(GifProjectTest, PlayOrderAndSplitSkipMissingFrames)
{
    addFrames({Qt::red, Qt::green, Qt::blue});
    project.globalSize = QSize(6, 6);
    project.background = Qt::white;
    // Blue is drawn 3 pixels to the right on the 6x6 white canvas.
    project.setOffset(2, QPoint(3, 0));
    QFile::remove(project.framePath(1));
    // Backward play hands over the frames from last to first, without the missing green one: blue,
    // then red.
    project.backward = true;
    std::vector<QImage> played;
    project.composeInPlayOrder([&](const QImage& composed) { played.push_back(composed); });
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].size(), QSize(6, 6));
    EXPECT_EQ(played[0].pixelColor(0, 0), QColor(Qt::white));  // blue moved right by 3
    EXPECT_EQ(played[0].pixelColor(3, 0), QColor(Qt::blue));
    EXPECT_EQ(played[1].pixelColor(0, 0), QColor(Qt::red));

    std::vector<QString> targets;
    // Split names are the base name plus index + 1 padded to six digits; the missing frame's
    // number 2 is skipped.
    const SplitNaming naming = SplitNamingOf(QStringLiteral("/out/shot.png"));
    SplitGifProject(project, naming, [&](const QImage&, const QString& target) { targets.push_back(target); });
    EXPECT_EQ(targets, (std::vector<QString>{"/out/shot000001.png", "/out/shot000003.png"}));
}

TEST(GifFrameView, TheWindowGrowsToShowTheCanvasAndNeverShrinks)
{
    // Rules read off the cases: a canvas taller than 165 needs a window height of canvas + 335
    // (240 + 335 = 575), and one wider than 540 needs a width of canvas + 260 (640 + 260 = 900).
    // The result never drops below the window. A grown size beyond the 1920x1080 screen leaves the
    // window as it was, and 541x166 grows the width to 801, while 166 + 335 = 501 stays below 600.
    const QSize screen(1920, 1080);
    const struct {
        QSize window;
        QSize canvas;
        QSize expected;
    } cases[] = {
        {{800, 600}, {320, 240}, {800, 600}},    // small canvas: unchanged
        {{800, 400}, {320, 240}, {800, 575}},    // taller than 165: height + 335
        {{600, 600}, {640, 480}, {900, 815}},    // wider than 540: width + 260
        {{1000, 900}, {640, 480}, {1000, 900}},  // never shrinks
        {{800, 600}, {1700, 800}, {800, 600}},   // grown sides would not fit the screen
        {{800, 600}, {541, 166}, {801, 600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GrownWindowSize(c.window, screen, c.canvas), c.expected) << c.canvas.width() << "x" << c.canvas.height();
}

} // namespace
