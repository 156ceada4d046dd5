// The AVI Creator's slide list: captions, where inserted slides go, which
// slide is current after removals and moves, and the 1001-slide capacity.
#include "avi/slide_list.h"
#include "platform/error.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The file name is the only field that the tests built on this helper read; the size is 10 by 10,
// the effect is 0, the duration is 2 and the transition is 1, as the caption test's field order
// shows.
Slide named(const QString& name) { return Slide{name, 10, 10, 0, 2, 1}; }

// Each slide is appended at index i and named after it, so names match positions and
// namesOf(list).join(' ') reads "0 1 2 …".
SlideList listOf(int count)
{
    SlideList list;
    for (int i = 0; i < count; ++i)
        list.insert(i, named(QString::number(i)));
    return list;
}

// Gives the file names in list order, which is the form most assertions compare against.
QStringList namesOf(const SlideList& list)
{
    QStringList names;
    for (const Slide& slide : list.slides())
        names << slide.SlideFileName;
    return names;
}

// Files that exist, loaded as pictures whose width tells them apart.
struct SlideFiles {
    test::ScratchDir dir;
    // A failed create marks the test failed but still returns the path, so later steps see which
    // file is missing.
    QStringList make(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names) {
            QFile file(dir.file(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            paths << file.fileName();
        }
        return paths;
    }
    // The width is the path's length and the height is 7, so a slide's width shows which path it
    // was loaded from.
    static QImage load(const QString& path) { return QImage(int(path.size()), 7, QImage::Format_RGB32); }
};

} // namespace

// The separator replaces the decimal point, and 0.30000000000000004 prints as 0.3, not as every
// digit.
TEST(SlideCaption, GeneralDecimalFormWithTheGivenSeparator)
{
    const struct {
        Slide slide;
        const char* point;
        const char* caption;
    } cases[] = {
        {{"a", 1, 1, 5, 2, 1.5}, ".", "Effect: 5;  Duration: 2 sec;  Transition: 1.5 sec"},
        {{"a", 1, 1, 5, 2, 1.5}, ",", "Effect: 5;  Duration: 2 sec;  Transition: 1,5 sec"},
        {{"a", 1, 1, 159, 0.1, 50}, ".", "Effect: 159;  Duration: 0.1 sec;  Transition: 50 sec"},
        {{"a", 1, 1, 0, 2.3, 0.30000000000000004}, ".", "Effect: 0;  Duration: 2.3 sec;  Transition: 0.3 sec"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlideCaption(c.slide, c.point), c.caption);
}

TEST(SlideList, InsertedFilesGoInFrontOfTheSelectionInDialogOrder)
{
    SlideFiles files;
    const QStringList abc = files.make({"a.png", "b.png", "c.png"});
    SlideList list;
    std::vector<int> shownAt;
    const SlideDefaults defaults{7, 3.5, 0.5};
    const auto recordThumbnail = [&](int index, const QImage&) { shownAt.push_back(index); };
    // With selection -1 on an empty list, the files go in from index 0 in the order given. The
    // thumbnail callback gets each new index.
    SlideInsertion result = InsertSlideFiles(list, -1, abc, defaults, SlideFiles::load, recordThumbnail);
    EXPECT_EQ(result.inserted, 3);
    EXPECT_EQ(namesOf(list), abc);
    EXPECT_EQ(shownAt, (std::vector<int>{0, 1, 2}));
    // Every inserted slide takes the effect, duration and transition from the defaults.
    EXPECT_EQ(list.at(1).SlideEffect, 7u);
    EXPECT_EQ(list.at(1).SlideDuration, 3.5);
    EXPECT_EQ(list.at(1).SlideTransition, 0.5);
    // The width equals the length of abc[1], so slide 1's size came from loading that very path.
    EXPECT_EQ(list.at(1).SlideImageWidth, int(abc.at(1).size()));
    EXPECT_EQ(list.at(1).SlideImageHeight, 7);

    // Two more with slide 1 selected, one of them deleted before it is read.
    const QStringList xyz = files.make({"x.png", "gone.png", "z.png"});
    QFile::remove(xyz.at(1));
    // Slide 1 is selected, so the new files go before abc[1]: [a,b,c] becomes [a,x,z,b,c]. The
    // deleted file is skipped without an error, so the count is 2.
    result = InsertSlideFiles(list, 1, xyz, defaults, SlideFiles::load);
    EXPECT_EQ(result.inserted, 2);
    EXPECT_EQ(namesOf(list), (QStringList{abc[0], xyz[0], xyz[2], abc[1], abc[2]}));
}

TEST(SlideList, ALoadFailureKeepsTheSlidesInsertedBeforeIt)
{
    SlideFiles files;
    const QStringList paths = files.make({"a.png", "bad.png", "c.png"});
    SlideList list;
    const auto load = [](const QString& path) -> QImage {
        if (path.endsWith("bad.png"))
            throw KelvaraError(path + ": not a picture");
        return SlideFiles::load(path);
    };
    // The loader's message reaches the caller unchanged, and insertion stops at bad.png.
    EXPECT_EQ(test::errorOf([&] { InsertSlideFiles(list, -1, paths, {}, load); }), paths[1] + ": not a picture");
    // a.png, inserted before the failure, stays in the list; c.png is never reached.
    EXPECT_EQ(namesOf(list), QStringList{paths[0]});
}

TEST(SlideList, HoldsAtMost1001Slides)
{
    SlideFiles files;
    // Filling to MaxSlides - 1 and adding one reaches 1001, so only one of the three files fits.
    SlideList list = listOf(MaxSlides - 1);
    const QStringList paths = files.make({"a.png", "b.png", "c.png"});
    // The one file that fits goes in at index 0, the selection. The other two are counted as
    // refused, not reported as an error.
    const SlideInsertion result = InsertSlideFiles(list, 0, paths, {}, SlideFiles::load);
    EXPECT_EQ(result.inserted, 1);
    EXPECT_EQ(result.refused, 2);
    EXPECT_EQ(list.count(), 1001);
    EXPECT_EQ(list.at(0).SlideFileName, paths[0]);
    // A direct insert into a full list returns false and leaves the count alone.
    EXPECT_FALSE(list.insert(5, named("more")));
    EXPECT_EQ(list.count(), 1001);
    // The message names both the limit and how many files were refused.
    EXPECT_TRUE(SlidesRefusedMessage(2).contains("1001"));
    EXPECT_TRUE(SlidesRefusedMessage(2).contains("2 of the chosen files"));
}

// Each row gives the slide removed and the CurrentSlide expected afterwards.
TEST(SlideList, CurrentSlideAfterRemovals)
{
    const struct {
        int count;
        int selected;
        int current;
        const char* left;
    } cases[] = {
        {5, 4, 3, "0 1 2 3"},   // the last one: the new last index
        {5, 2, 2, "0 1 3 4"},
        {5, -1, 0, "1 2 3 4"},  // no selection removes slide 0
        {1, 0, -1, ""},
    };
    for (const auto& c : cases) {
        SlideList list = listOf(c.count);
        // Removing the last of five gives current 3; removing index 2 leaves current 2, which now
        // holds the old slide 3; removing the only slide gives -1.
        list.remove(c.selected);
        EXPECT_EQ(list.CurrentSlide, c.current) << c.count << " " << c.selected;
        EXPECT_EQ(namesOf(list).join(' '), c.left);
    }
}

TEST(SlideList, MovesExchangeNeighboursAndStopAtTheEnds)
{
    SlideList list = listOf(4);
    list.CurrentSlide = 2;
    // A move past either end returns -1 and changes nothing.
    EXPECT_EQ(list.move(0, -1), -1);
    EXPECT_EQ(list.move(3, +1), -1);
    EXPECT_EQ(list.CurrentSlide, 2) << "a move that does nothing leaves the current slide";
    EXPECT_EQ(namesOf(list).join(' '), "0 1 2 3");

    // The slide swaps with its neighbour, and the return value is its new index: "0 1 2 3" becomes
    // "0 2 1 3", so 2.
    EXPECT_EQ(list.move(1, +1), 2);
    EXPECT_EQ(namesOf(list).join(' '), "0 2 1 3");
    // Selection -1 acts on index 0: "0 2 1 3" becomes "2 0 1 3", and the moved slide is now at 1.
    EXPECT_EQ(list.move(-1, +1), 1) << "an invalid selection moves slide 0";
    EXPECT_EQ(namesOf(list).join(' '), "2 0 1 3");
    // Index 3 swaps with 2: "2 0 1 3" becomes "2 0 3 1", returning 2.
    EXPECT_EQ(list.move(3, -1), 2);
    EXPECT_EQ(namesOf(list).join(' '), "2 0 3 1");
    EXPECT_EQ(list.CurrentSlide, 2);
}

TEST(SlideList, EditsReachOnlyAValidCurrentSlide)
{
    SlideList list = listOf(3);
    // Slides added by listOf leave no current slide, so setters return false.
    EXPECT_FALSE(list.setCurrentEffect(9)) << "no current slide yet";
    list.select(1);
    EXPECT_TRUE(list.setCurrentEffect(9));
    EXPECT_TRUE(list.setCurrentDuration(4.5));
    EXPECT_TRUE(list.setCurrentTransition(0.7));
    EXPECT_EQ(SlideCaption(list.at(1), "."), "Effect: 9;  Duration: 4.5 sec;  Transition: 0.7 sec");

    list.CurrentSlide = 2;
    // clear resets CurrentSlide to -1 as well as emptying the list.
    list.clear();
    EXPECT_EQ(list.CurrentSlide, -1);
    list = listOf(2);
    // A CurrentSlide equal to the count lies past the end, and the setters refuse it.
    list.CurrentSlide = 2;   // left beyond the list by a close
    EXPECT_FALSE(list.setCurrentDuration(3));
    // select ignores an index outside the list and keeps the old current slide.
    list.select(5);
    EXPECT_EQ(list.CurrentSlide, 2) << "a click outside the list selects nothing";
}

TEST(SlideList, ApplyAllAndRandomEffects)
{
    SlideList list = listOf(3);
    int reports = 0;
    // Progress is reported once per slide with done from 1 to 3 out of 3; returning true lets the
    // loop go on.
    list.applyToAll(12, 3, 0.5, [&](int64_t done, int64_t total) {
        EXPECT_EQ(total, 3);
        EXPECT_EQ(done, ++reports);
        return true;
    });
    EXPECT_EQ(reports, 3);
    for (const Slide& slide : list.slides())
        EXPECT_EQ(SlideCaption(slide, "."), "Effect: 12;  Duration: 3 sec;  Transition: 0.5 sec");

    // listOf left no current slide, so slide 1 keeps duration 3, as checked below.
    list.setCurrentDuration(1);   // no current slide: nothing changes
    list.select(0);
    list.setCurrentDuration(7);
    // Fifty rounds give random draws many chances to fall outside 1..159.
    for (int round = 0; round < 50; ++round) {
        list.randomEffects();
        for (const Slide& slide : list.slides()) {
            EXPECT_GE(slide.SlideEffect, 1u);
            EXPECT_LE(slide.SlideEffect, 159u);
        }
    }
    // randomEffects changes only effects; durations and transitions stay as they were.
    EXPECT_EQ(list.at(0).SlideDuration, 7);
    EXPECT_EQ(list.at(1).SlideDuration, 3);
    EXPECT_EQ(list.at(2).SlideTransition, 0.5);
}

TEST(SlideList, GifImportReplacesTheListWithTheExistingFramesInProjectOrder)
{
    test::ScratchDir dir;
    // Frames smaller than the canvas, one of them gone from the disk.
    const QStringList frames = {dir.file("g4.bmp"), dir.file("g0.bmp"), dir.file("g9.bmp"), dir.file("g2.bmp")};
    const QRgb colours[] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffff00u};
    for (int k = 0; k < 4; ++k) {
        // Frames are 20 to 23 wide and 10 high, smaller than the 40 by 30 canvas.
        QImage frame(20 + k, 10, QImage::Format_RGB32);
        frame.fill(colours[k]);
        ASSERT_TRUE(frame.save(frames[k]));
    }
    // Frame 2 is gone, so the import must skip it.
    ASSERT_TRUE(QFile::remove(frames[2]));

    // A list of three with a current slide is there beforehand, to show that import replaces it
    // and resets the selection.
    SlideList list = listOf(3);
    list.CurrentSlide = 1;
    std::vector<std::pair<int, QImage>> thumbnails;
    std::vector<int64_t> reported;
    const GifProjectFrames gif{QSize(40, 30), 0xff808080u, frames};
    const SlideInsertion result = ImportGifFrames(
        list, gif, {7, 3, 0.5}, LoadSlidePicture,
        [&](int index, const QImage& picture) { thumbnails.emplace_back(index, picture); },
        [&](int64_t done, int64_t total) {
            EXPECT_EQ(total, 4);
            reported.push_back(done);
            return true;
        });

    EXPECT_EQ(result.inserted, 3);
    EXPECT_EQ(result.refused, 0);
    EXPECT_EQ(namesOf(list), (QStringList{frames[0], frames[1], frames[3]}));
    EXPECT_EQ(list.CurrentSlide, -1);
    // Progress counts all four frames, the missing one included.
    EXPECT_EQ(reported, (std::vector<int64_t>{1, 2, 3, 4}));
    for (const Slide& slide : list.slides()) {
        // Each slide takes the canvas size, not its frame's own size.
        EXPECT_EQ(QSize(slide.SlideImageWidth, slide.SlideImageHeight), QSize(40, 30)) << "the canvas size";
        EXPECT_EQ(slide.SlideEffect, 7u);
        EXPECT_EQ(slide.SlideDuration, 3);
        EXPECT_EQ(slide.SlideTransition, 0.5);
    }
    // Each thumbnail: the frame at (0, 0) on the background, at the canvas size.
    ASSERT_EQ(thumbnails.size(), 3u);
    // Thumbnail i shows frame 0, 1 or 3, since frame 2 was skipped.
    const int frameOf[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        const QImage& picture = thumbnails[size_t(i)].second;
        EXPECT_EQ(thumbnails[size_t(i)].first, i);
        EXPECT_EQ(picture.size(), QSize(40, 30));
        EXPECT_EQ(picture.pixel(0, 0), colours[frameOf[i]]);
        // (39, 29) lies outside every frame, so it shows the background colour.
        EXPECT_EQ(picture.pixel(39, 29), 0xff808080u);
    }
}

TEST(SlideList, GifImportStopsAtTheListsCapacity)
{
    SlideFiles files;
    const QString frame = files.make({"g0.bmp"}).front();
    // The same path repeated is accepted each time, and only the capacity stops the import.
    const GifProjectFrames gif{QSize(8, 8), 0xffffffffu, QStringList(MaxSlides + 4, frame)};
    SlideList list;
    const SlideInsertion result = ImportGifFrames(list, gif, {}, SlideFiles::load);
    EXPECT_EQ(result.inserted, MaxSlides);
    EXPECT_EQ(result.refused, 4);
    EXPECT_EQ(list.count(), MaxSlides);
    // A caller-given noun replaces "chosen files" in the message.
    EXPECT_TRUE(SlidesRefusedMessage(4, QStringLiteral("GIF frames")).contains("4 of the GIF frames"));
}
