/*
 * Checks saveFrames, which asks once for a target through the scripted dialogs and then writes
 * each frame of a folder in the chosen format. It also checks the helpers behind it: the format
 * filter list and the rule that turns the chosen path and the frame captions into target paths.
 * SaveFixture builds the frames and settings, queues the dialog's answer and runs the save. The
 * tests then inspect the files written, the messages shown, the filter index stored, and the
 * progress and cursor left behind.
 */
#include "editor_test_support.h"
#include "frames/save_frames.h"
#include "platform/settings/app_settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>

using namespace editortest;

namespace {

struct SaveFixture {
    // work holds the source frames, and out receives the saved files.
    test::ScratchDir work, out;
    FolderFrames frames;
    ScriptedDialogs dialogs;
    RecordingProgress progress;
    AppSettings settings;

    explicit SaveFixture(const QStringList& captions)
    {
        frames.folder = work.path();
        for (int i = 0; i < captions.size(); ++i)
            frames.add(test::patternImage(32 + i, 24, quint32(i + 1)), captions[i]);
        // The settings start at filter index 4 and 150 dpi. A test can then see whether an
        // accepted index replaces 4 and whether the resolution reaches the written file.
        settings.filterIndex = 4;
        settings.resolution = 150;
    }
    void answer(const QString& name, int filterIndex)
    {
        // Queues the reply of the next save dialog. The cancel test runs without any queued reply
        // and nothing is written.
        dialogs.saves.push_back(SaveFileAnswer{out.file(name), filterIndex});
    }
    // Only plain files, sorted by name, so a comparison does not depend on directory order.
    QStringList written() const { return QDir(out.path()).entryList(QDir::Files, QDir::Name); }
    ImageSaveOptions options;
    // Uses the saveFrames overload without a dialog callback.
    void run() { saveFrames(frames, settings, dialogs, progress, options); }
};

} // namespace

TEST(SaveFrames, FormatListHasTheThirteenEntriesInOrder)
{
    const QStringList filters = saveFormatFilters();
    // There are thirteen filters with JPEG first, and the BMP filter sits at list position 4.
    // Filter indices elsewhere count from 1, so index 1 is JPEG and 4 is PNG.
    ASSERT_EQ(filters.size(), 13);
    EXPECT_EQ(filters.first(), QStringLiteral("JPEG Bitmap (JPG) (*.jpg)"));
    EXPECT_EQ(filters[4], QStringLiteral("Windows Bitmap (BMP) (*.bmp)"));
    EXPECT_EQ(filters.last(), QStringLiteral("JPEG2000 Code Stream (J2K) (*.j2k)"));
}

TEST(SaveFrames, NamingRules)
{
    struct Case { const char* chosen; const char* firstCaption; int filterIndex; QStringList targets; };
    const QStringList captions = {QStringLiteral("clip_00-00-01-00"), QStringLiteral("clip_00-00-02-00")};
    // When the chosen name, without extension, equals the first caption exactly, each frame keeps
    // its own caption. Any other name, including one differing only in case, gets the frame number
    // in brackets. An extension typed in the name wins over the filter and is lowercased: a.b.Tif
    // with filter 1 gives a.b[1].tif. Without an extension, the filter's is added: holiday with
    // index 4 gives holiday[1].png.
    const Case cases[] = {
        {"/out/clip_00-00-01-00.jpg", "clip_00-00-01-00", 1,
         {QStringLiteral("/out/clip_00-00-01-00.jpg"), QStringLiteral("/out/clip_00-00-02-00.jpg")}},
        {"/out/holiday.JPG", "clip_00-00-01-00", 1, {QStringLiteral("/out/holiday[1].jpg"), QStringLiteral("/out/holiday[2].jpg")}},
        {"/out/CLIP_00-00-01-00.png", "clip_00-00-01-00", 4,
         {QStringLiteral("/out/CLIP_00-00-01-00[1].png"), QStringLiteral("/out/CLIP_00-00-01-00[2].png")}},
        {"/out/holiday", "clip_00-00-01-00", 4, {QStringLiteral("/out/holiday[1].png"), QStringLiteral("/out/holiday[2].png")}},
        {"/out/a.b.Tif", "clip", 1, {QStringLiteral("/out/a.b[1].tif"), QStringLiteral("/out/a.b[2].tif")}},
        // Dots inside captions are not extensions: the format's is added.
        {"/out/clip_00-00-01-00", "clip_00-00-01-00", 1,
         {QStringLiteral("/out/clip_00-00-01-00.jpg"), QStringLiteral("/out/clip_00-00-02-00.jpg")}},
        {"/out/clip.avi_00-00-01-00", "clip_00-00-01-00", 4,
         {QStringLiteral("/out/clip.avi_00-00-01-00[1].png"), QStringLiteral("/out/clip.avi_00-00-01-00[2].png")}},
        {"/out/movie_avi_00.00.01,00", "clip_00-00-01-00", 1,
         {QStringLiteral("/out/movie_avi_00.00.01,00[1].jpg"), QStringLiteral("/out/movie_avi_00.00.01,00[2].jpg")}},
    };
    for (const Case& c : cases) {
        const SaveNaming naming = namingFor(QString::fromLatin1(c.chosen), QString::fromLatin1(c.firstCaption), c.filterIndex);
        // targetPath takes the zero-based frame index i and writes number i + 1.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(targetPath(naming, i, captions[i]), c.targets[i]) << c.chosen;
    }
}

// The proposed name is the first caption, which holds the video's own name.
TEST(SaveFrames, ProposedCaptionWithDotsIsSavedInTheChosenFormat)
{
    SaveFixture fixture({QStringLiteral("clip.avi_00-00-00-00"), QStringLiteral("clip.avi_00-00-01-00")});
    // The answer repeats the first caption, whose dot starts no real extension. The captions are
    // therefore kept, and filter 1 adds .jpg.
    fixture.answer(QStringLiteral("clip.avi_00-00-00-00"), 1);
    fixture.run();
    // shown lists every message the scripted dialogs displayed. It is joined into the failure
    // text.
    EXPECT_TRUE(fixture.dialogs.shown.isEmpty()) << fixture.dialogs.shown.join(u'\n').toStdString();
    EXPECT_EQ(fixture.written(), (QStringList{QStringLiteral("clip.avi_00-00-00-00.jpg"), QStringLiteral("clip.avi_00-00-01-00.jpg")}));
}

TEST(SaveFrames, AcceptedCaptionWritesOneFilePerCaptionAndStoresTheFilterIndex)
{
    SaveFixture fixture({QStringLiteral("clip_00-00-01-00"), QStringLiteral("clip_00-00-02-00")});
    fixture.answer(QStringLiteral("clip_00-00-01-00.jpg"), 1);
    fixture.run();
    // Exactly one save dialog was asked for. It proposed the first caption without an extension,
    // together with the stored index 4.
    ASSERT_EQ(fixture.dialogs.saveRequests.size(), 1);
    EXPECT_EQ(fixture.dialogs.saveRequests[0].fileName, QStringLiteral("clip_00-00-01-00"));
    EXPECT_EQ(fixture.dialogs.saveRequests[0].filterIndex, 4);
    EXPECT_EQ(fixture.written(), (QStringList{QStringLiteral("clip_00-00-01-00.jpg"), QStringLiteral("clip_00-00-02-00.jpg")}));
    // The accepted filter index replaces the stored one.
    EXPECT_EQ(fixture.settings.filterIndex, 1);
    const QImage second = ImageFile::load(fixture.out.file(QStringLiteral("clip_00-00-02-00.jpg")));
    EXPECT_EQ(second.size(), QSize(33, 24));
    // The written file carries the settings' 150 dpi.
    EXPECT_EQ(ImageFile::dpiOf(second), 150);
    EXPECT_EQ(fixture.progress.value, 0);
    // After the run the progress is back at 0 and no override cursor is left.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(SaveFrames, MissingFrameLeavesAGapInTheNumbers)
{
    SaveFixture fixture({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Removing frame b's file makes the third frame keep number 3, so holiday[2] never appears,
    // and no message is shown.
    QFile::remove(fixture.frames.framePath(1));
    fixture.answer(QStringLiteral("holiday.JPG"), 1);
    fixture.run();
    EXPECT_EQ(fixture.written(), (QStringList{QStringLiteral("holiday[1].jpg"), QStringLiteral("holiday[3].jpg")}));
    EXPECT_TRUE(fixture.dialogs.shown.isEmpty()) << fixture.dialogs.shown.join(u'\n').toStdString();
}

TEST(SaveFrames, ReplaceQuestionSkipsOnlyTheFrameAnsweredNo)
{
    SaveFixture fixture({QStringLiteral("a"), QStringLiteral("b")});
    for (const char* name : {"x[1].png", "x[2].png"}) {
        QFile file(fixture.out.file(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    fixture.answer(QStringLiteral("x.png"), 4);
    // The first replace question is answered No and the second Yes.
    fixture.dialogs.confirmAnswers = {false, true};
    fixture.run();
    const QString first = fixture.out.file(QStringLiteral("x[1].png"));
    ASSERT_EQ(fixture.dialogs.shown.size(), 2);
    // The question names the full path and breaks its line with \r\n.
    EXPECT_EQ(fixture.dialogs.shown[0], QStringLiteral("confirm: ") + first + QStringLiteral(" already exists.\r\nDo you want to replace it?"));
    QFile kept(first);
    kept.open(QIODevice::ReadOnly);
    // The file answered No keeps its old bytes, while x[2].png now holds the 33 x 24 frame.
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    EXPECT_EQ(ImageFile::load(fixture.out.file(QStringLiteral("x[2].png"))).size(), QSize(33, 24));
}

TEST(SaveFrames, CancelWritesNothingAndResetsTheProgress)
{
    SaveFixture fixture({QStringLiteral("a"), QStringLiteral("b")});
    // Starting at 7 shows that the cancel path also resets the value to 0 and the maximum to 1.
    fixture.progress.value = 7;
    fixture.run();
    EXPECT_TRUE(fixture.written().isEmpty());
    // Without an answer, the stored filter index stays 4.
    EXPECT_EQ(fixture.settings.filterIndex, 4);
    EXPECT_EQ(fixture.progress.value, 0);
    EXPECT_EQ(fixture.progress.max, 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(SaveFrames, AWriterErrorIsShownAndEndsTheRun)
{
    SaveFixture fixture({QStringLiteral("a"), QStringLiteral("b")});
    // The target folder does not exist, so the first write fails.
    fixture.answer(QStringLiteral("no/such/folder/x.png"), 4);
    fixture.run();
    // Exactly one message is shown, so the run does not go on to report the second frame as well.
    ASSERT_EQ(fixture.dialogs.shown.size(), 1);
    EXPECT_TRUE(fixture.dialogs.shown[0].startsWith(QStringLiteral("error: "))) << fixture.dialogs.shown[0].toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
