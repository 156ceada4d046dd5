// The list of captured frames on disk: it follows every add and removal,
// keeps any caption intact, and a frame whose line cannot be written is
// not added.
#include "frames/frame_index.h"
#include "frames/frame_store.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Returns only the parsed frames of the index file and drops any problems the reader lists;
// workFolder() ends with a separator here, so the file name is appended directly.
std::vector<IndexedFrame> listed(const FrameStore& store)
{
    return ReadFrameIndex(store.workFolder() + FrameIndex::fileName()).frames;
}

TEST(FrameIndex, CaptionsOfAnyTextComeBackUnchanged)
{
    test::ScratchDir dir;
    FrameIndex index;
    index.setPath(dir.file(FrameIndex::fileName()));
    // The captions cover an empty string, real line breaks next to a literal backslash-n,
    // non-ASCII text with a tab and trailing spaces, and text that begins like a record. The
    // largest int as a number checks that numbers come back without overflow.
    const std::vector<IndexedFrame> frames = {
        {0, QString()},
        {7, QStringLiteral("two\nlines\r\nand a \\ backslash \\n not a break")},
        {12, QStringLiteral("Überblick 映像 \t tab  spaces ")},
        {2147483647, QStringLiteral("+3 looks like a record")},
    };
    for (const IndexedFrame& frame : frames)
        index.appendAdded(frame.number, frame.caption);
    IndexReading reading = ReadFrameIndex(index.path());
    EXPECT_EQ(reading.frames, frames);
    EXPECT_TRUE(reading.problems.isEmpty()) << reading.problems.join(u'|').toStdString();

    // rewrite replaces the whole list with the given frames in the given order. The folder
    // listing, hidden files included, must then hold only the index, so no temporary file is left
    // beside it.
    index.rewrite({frames[2], frames[0]});
    reading = ReadFrameIndex(index.path());
    EXPECT_EQ(reading.frames, (std::vector<IndexedFrame>{frames[2], frames[0]}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{FrameIndex::fileName()});
}

TEST(FrameIndex, FollowsTheStoreThroughAddRemoveAndRemoveAll)
{
    test::ScratchDir dir;
    FrameStore store;
    store.setWorkFolder(dir.path() + QLatin1Char('/'));
    for (int i = 0; i < 3; ++i)
        store.addFrame(test::patternImage(16, 8, i), QStringLiteral("c%1").arg(i));
    // Removing index 1 (number 1) and then adding gives the new frame number 3, not 1, so the
    // index reads 0, 2, 3.
    store.removeFrame(1);
    store.addFrame(test::patternImage(16, 8), QStringLiteral("c3"));
    EXPECT_EQ(listed(store), (std::vector<IndexedFrame>{{0, "c0"}, {2, "c2"}, {3, "c3"}}));
    store.removeAllFrames();
    EXPECT_TRUE(listed(store).empty());
    // After removeAllFrames the numbering still goes on, so this frame is number 4.
    store.addFrame(test::patternImage(16, 8), QStringLiteral("c4"));
    EXPECT_EQ(listed(store), (std::vector<IndexedFrame>{{4, "c4"}}));
}

TEST(FrameIndex, AFrameWhoseLineCannotBeWrittenIsNotAdded)
{
    test::ScratchDir dir;
    FrameStore store;
    store.setWorkFolder(dir.path() + QLatin1Char('/'));
    // A folder where the list should be: it cannot be opened for writing.
    QDir(dir.path()).mkdir(FrameIndex::fileName());
    // The error is the index path followed by the system's reason. The count of zero and the
    // absent 0.bmp show that the bitmap is not kept when its index line fails.
    EXPECT_EQ(test::errorOf([&] { store.addFrame(test::patternImage(16, 8), QStringLiteral("x")); }),
              dir.file(FrameIndex::fileName()) + QStringLiteral(": Is a directory"));
    EXPECT_EQ(store.count(), 0);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("0.bmp"))));
}

} // namespace
