// The splitter window driven through its controls: the replace questions in
// order, the progress maximum, the end of a run only when everything is
// written, messages for missing streams and damaged or missing sources, the
// warning for a source cut short, and no output left by a failed, paused or
// closed run.
#include "avi/split_form.h"
#include "avi/split_job.h"
#include "platform/media/remux/avi_stream_copy.h"

#include "scripted_dialogs.h"
#include "split_fixtures.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace split_fixtures;

namespace {

// Fixture that drives a TSplitForm through its named child widgets, with scripted dialogs and a
// scratch folder for the outputs. The members are declared in this order so that dialogs exists
// before the form is built on it and is destroyed only after the form.
class SplitFormTest : public ::testing::Test {
protected:
    template <typename T>
    T* control(const char* name)
    {
        // The lookup goes by object name; a missing child records a non-fatal failure naming it
        // and returns null.
        auto* found = form.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString status() { return control<QLabel>("Label4")->text(); }
    QProgressBar* progress() { return control<QProgressBar>("progress1"); }
    void click(const char* name) { control<QPushButton>(name)->click(); }

    // Empty video or audio arguments fall back to video.avi and audio.wav in the scratch folder,
    // so a test that passes only a source writes there and later checks can name those files.
    void run(const QString& source, const QString& video = {}, const QString& audio = {})
    {
        control<QLineEdit>("Edit1")->setText(source);
        control<QLineEdit>("Edit2")->setText(video.isEmpty() ? dir.file("video.avi") : video);
        control<QLineEdit>("Edit3")->setText(audio.isEmpty() ? dir.file("audio.wav") : audio);
        click("Button1");
    }

    // Lets Timer1 poll the copy until the run has ended.
    void waitForEnd()
    {
        QElapsedTimer clock;
        clock.start();
        // Each pass waits up to 200 ms for events so that Timer1's 100 ms ticks get delivered and
        // the form can notice the end of the copy. The 120 s bound turns a run that never ends
        // into a test failure instead of a hang.
        while (form.running() && clock.elapsed() < 120'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 200);
        EXPECT_FALSE(form.running());
    }

    // Hidden files are listed too, so a temporary output left behind by a run would show up in the
    // count.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    test::ScratchDir dir;
    ScriptedDialogs dialogs;
    // Initialized last among the members, after the dialogs object it is given.
    TSplitForm form{dialogs};
};

} // namespace

TEST_F(SplitFormTest, OpensClosedWithItsControlsAndTexts)
{
    EXPECT_EQ(form.windowTitle(), "Split AVI file into audio and video files");
    EXPECT_EQ(form.size(), QSize(362, 307));
    EXPECT_EQ(status(), "Closed");
    EXPECT_EQ(control<QLabel>("Label5")->text(),
              "if \"Source.avi\" is DivX/mp3, then result will be \r\n- Video.avi (DivX) \r\n- Audio.mp3 (mp3)");
    const std::pair<const char*, const char*> texts[] = {
        {"Label1", "Source AVI file"}, {"Label2", "AVI Video output"}, {"Label3", "Audio output"}};
    for (const auto& [name, text] : texts)
        EXPECT_EQ(control<QLabel>(name)->text(), text);
    const std::pair<const char*, const char*> buttons[] = {{"Button1", "Run"},  {"Button2", "Open"},
                                                           {"Button3", "Open"}, {"Button4", "Open"},
                                                           {"Button5", "Pause"}, {"Button6", "Close"}};
    for (const auto& [name, text] : buttons)
        EXPECT_EQ(control<QPushButton>(name)->text(), text);
    // Timer1 is the 100 ms poll of the copy; it exists from the start but runs only after Run is
    // pressed.
    auto* timer = control<QTimer>("Timer1");
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_FALSE(timer->isActive());

    // Run with --screenshot DIR to look at the window.
    test::saveScreenshot(form, QStringLiteral("split_form.png"));
}

TEST_F(SplitFormTest, ChoosersFillTheEditsWithTheirDefaultExtensions)
{
    dialogs.answerOpenFile(QStringLiteral("/media/in.avi"));
    dialogs.answerSaveFile(SaveFileAnswer{QStringLiteral("/media/out"), 1});
    dialogs.answerSaveFile(SaveFileAnswer{QStringLiteral("/media/sound"), 1});
    // The scripted answers are used in click order: the open answer goes to Button2, the first
    // save answer to Button3 and the second to Button4. Both save answers have no extension, so
    // the checks below show the form adding .avi and .mp3 itself.
    click("Button2");
    click("Button3");
    click("Button4");
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), "/media/in.avi");
    EXPECT_EQ(control<QLineEdit>("Edit2")->text(), "/media/out.avi");
    EXPECT_EQ(control<QLineEdit>("Edit3")->text(), "/media/sound.mp3");
    ASSERT_EQ(dialogs.saveRequests().size(), 2u);
    EXPECT_EQ(dialogs.saveRequests()[0].filters, QStringList{"AVI files (*.avi)"});
    EXPECT_EQ(dialogs.saveRequests()[1].filters, QStringList{"MP3 files (*.mp3)"});
}

TEST_F(SplitFormTest, RunPollsToCompletionAndWritesBothFiles)
{
    const QString source = makePcmSource(dir.file("source.avi"));
    ASSERT_FALSE(source.isEmpty());
    run(source);
    EXPECT_EQ(status(), "Running...");
    // The maximum is already set when Run returns, before any poll has run.
    EXPECT_EQ(progress()->maximum(), 10);
    EXPECT_TRUE(control<QTimer>("Timer1")->isActive());
    waitForEnd();
    EXPECT_EQ(status(), "Completed");
    // After completion the bar is reset to 0 rather than left at its maximum.
    EXPECT_EQ(progress()->value(), 0);
    EXPECT_FALSE(control<QTimer>("Timer1")->isActive());
    // No dialog at all: neither output existed yet, so there was no replace question.
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(QFileInfo(dir.file("audio.wav")).size(), 1'764'046);
    EXPECT_EQ(packetList(dir.file("video.avi"), "v:0"), packetList(source, "v:0"));

    // A second Run starts again from the beginning, after asking to replace.
    dialogs.answerConfirm(true);
    dialogs.answerConfirm(true);
    // Both outputs now exist, so the two queued yes answers are used by the two replace questions.
    click("Button1");
    waitForEnd();
    EXPECT_EQ(status(), "Completed");
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm).size(), 2);
    // The same exact size as after the first run shows that the second run rewrote the WAV from
    // the start and did not append to it.
    EXPECT_EQ(QFileInfo(dir.file("audio.wav")).size(), 1'764'046);
    // Three files: the source and the two outputs, with no temporary file left over.
    EXPECT_EQ(files().size(), 3);
}

TEST_F(SplitFormTest, ProgressMaximumIsTheRoundedSecondsAndTheRunStillWritesEverything)
{
    // 12.6 s rounds up to 13. A 0.5 s source gives a maximum of 0, and the run must still copy
    // every packet. ProgressSeconds works in units of 10^-7 s, as the cases show: 125,000,000 is
    // 12.5 s and gives 12, 135,000,000 is 13.5 s and gives 14, and 5,000,000 is 0.5 s and gives 0.
    // Exact halves therefore go to the even neighbour, while anything above a half rounds up.
    const struct {
        const char* seconds;
        int maximum;
    } cases[] = {{"12.6", 13}, {"0.5", 0}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.seconds);
        // A fresh folder for each case means no output exists yet, so no replace question needs an
        // answer.
        test::ScratchDir out;
        const QString source = makeSource(out.file("s.avi"), {"-c:v", "mpeg4", "-c:a", "pcm_s16le"},
                                          entry.seconds, 10);
        ASSERT_FALSE(source.isEmpty());
        // Clears the texts and answers left by the previous case.
        dialogs.clear();
        run(source, out.file("v.avi"), out.file("a.wav"));
        EXPECT_EQ(progress()->maximum(), entry.maximum);
        waitForEnd();
        EXPECT_EQ(status(), "Completed");
        EXPECT_EQ(packetList(out.file("v.avi"), "v:0"), packetList(source, "v:0"));
        // The WAV header is 46 bytes: 12 for RIFF, 8 for the fmt chunk header, 18 for a plain wave
        // format and 8 for the data chunk header. After it, the data must equal the source's audio
        // packets joined together.
        EXPECT_EQ(fileBytes(out.file("a.wav")).mid(46), audioPackets(source));
    }
    EXPECT_EQ(ProgressSeconds(125'000'000), 12);
    EXPECT_EQ(ProgressSeconds(125'000'001), 13);
    EXPECT_EQ(ProgressSeconds(135'000'000), 14);
    EXPECT_EQ(ProgressSeconds(5'000'000), 0);
}

TEST_F(SplitFormTest, ExistingOutputsAreAskedInOrderAndNoStopsTheRun)
{
    const QString source = makePcmSource(dir.file("source.avi"));
    ASSERT_FALSE(source.isEmpty());
    for (const char* name : {"video.avi", "audio.wav"}) {
        QFile file(dir.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // The questions come in the order video then audio. The single No for audio stops the run
    // before anything is written, so even the confirmed video file keeps its old bytes.
    dialogs.answerConfirm(true);
    dialogs.answerConfirm(false);
    run(source);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm),
              (QStringList{dir.file("video.avi") + " already exists.\r\nDo you want to replace it?",
                           dir.file("audio.wav") + " already exists.\r\nDo you want to replace it?"}));
    // The status never leaves "Closed" because the copy was never started.
    EXPECT_EQ(status(), "Closed");
    EXPECT_FALSE(form.running());
    EXPECT_EQ(fileBytes(dir.file("video.avi")), "keep");
    EXPECT_EQ(fileBytes(dir.file("audio.wav")), "keep");
}

TEST_F(SplitFormTest, MissingStreamsAreNamedAndOnlyTheVideoPartIsWritten)
{
    // silent has no audio stream (-an) and blind has no video stream (-vn).
    const QString silent = makeSource(dir.file("silent.avi"), {"-c:v", "mpeg4", "-an"});
    const QString blind = makeSource(dir.file("blind.avi"), {"-vn", "-c:a", "pcm_s16le"});
    ASSERT_FALSE(silent.isEmpty());
    ASSERT_FALSE(blind.isEmpty());

    run(silent);
    // A missing audio stream is only reported as information; the run goes on and writes the video
    // file alone.
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Information), QStringList{"Audio pin not found"});
    waitForEnd();
    EXPECT_EQ(status(), "Completed");
    EXPECT_TRUE(QFile::exists(dir.file("video.avi")));
    EXPECT_FALSE(QFile::exists(dir.file("audio.wav")));

    dialogs.clear();
    run(blind, dir.file("v2.avi"), dir.file("a2.wav"));
    // Without a video stream nothing is copied. The status already reads "Completed" without any
    // polling, and neither output is created.
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Information), QStringList{"Video pin not found"});
    EXPECT_EQ(status(), "Completed");
    EXPECT_FALSE(form.running());
    EXPECT_FALSE(QFile::exists(dir.file("v2.avi")));
    EXPECT_FALSE(QFile::exists(dir.file("a2.wav")));
}

TEST_F(SplitFormTest, FailuresShowTheirErrorInsteadOfCompletedAndLeaveNoOutput)
{
    const QString good = makePcmSource(dir.file("good.avi"));
    ASSERT_FALSE(good.isEmpty());
    QByteArray bytes = fileBytes(good);
    // The corrupted copy and a path that does not exist each have to end with one error message
    // that starts with the source path. The status returns to "Closed", and only good.avi and
    // lying.avi remain in the folder.
    makeFirstChunkLie(bytes);
    const QString lying = dir.file("lying.avi");
    ASSERT_TRUE(writeFile(lying, bytes));
    const QString missing = dir.file("missing.avi");

    for (const QString& source : {lying, missing}) {
        SCOPED_TRACE(source.toStdString());
        dialogs.clear();
        run(source);
        waitForEnd();
        EXPECT_EQ(status(), "Closed");
        const QStringList errors = dialogs.texts(ScriptedDialogs::Kind::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(source + ": ")) << errors.first().toStdString();
        EXPECT_EQ(files(), (QStringList{"good.avi", "lying.avi"}));
    }
}

// A recording cut short is split as far as it holds whole chunks: the run
// completes, then a warning names the file and the time where it ends.
TEST_F(SplitFormTest, SourceCutShortCompletesWithAWarningOfWhereItEnds)
{
    const QString good = makeSource(dir.file("good.avi"), {"-c:v", "mpeg4", "-c:a", "pcm_s16le"}, "3");
    ASSERT_FALSE(good.isEmpty());
    QByteArray bytes = fileBytes(good);
    // The 3-second source is cut inside a frame, so the tail of the file holds only part of a
    // frame.
    cutInsideAFrame(bytes);
    const QString cut = dir.file("cut.avi");
    ASSERT_TRUE(writeFile(cut, bytes));

    run(cut);
    waitForEnd();
    EXPECT_EQ(status(), "Completed");
    // The expected frames are the good file's video packets whose bytes end within the cut length.
    const std::vector<Packet> frames = packetsEndingBy(packets(good, "v:0"), bytes.size());
    EXPECT_EQ(contentOf(packets(dir.file("video.avi"), "v:0")), contentOf(frames));
    // The warned time is the count of kept frames times 40, so it follows the last whole frame
    // that was written.
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Warning), QStringList{cutOffWarning(cut, framesUpTo(frames) * 40)});
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Error).isEmpty());
    // The audio output is still written for the cut source.
    EXPECT_TRUE(QFile::exists(dir.file("audio.wav")));

    // The same run over the whole file warns of nothing.
    dialogs.clear();
    // The cut run left video.avi and audio.wav behind, so the run over the good file asks twice to
    // replace them.
    dialogs.answerConfirm(true);
    dialogs.answerConfirm(true);
    run(good);
    waitForEnd();
    EXPECT_EQ(status(), "Completed");
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Warning).isEmpty());
}

// A paused copy holds before its next packet; ending it then removes what
// it had written, and an existing file under the target name survives.
TEST(SplitJob, PausedThenClosedLeavesNoOutputAndKeepsTheOldFile)
{
    test::ScratchDir dir;
    const QString source = makePcmSource(dir.file("source.avi"));
    ASSERT_FALSE(source.isEmpty());
    {
        QFile old(dir.file("video.avi"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        // The job is used directly, without the window. Pausing before start makes the copy hold
        // before its first packet.
        SplitJob job(std::make_unique<AviStreamCopy>(source), SplitTargets{dir.file("video.avi"), dir.file("audio.wav")});
        job.pause();
        job.start();
        // The held copy has its temporary outputs open; wait until they exist.
        QElapsedTimer clock;
        clock.start();
        // Four files are expected: the source, the old video.avi and the two temporary outputs.
        // The wait is a busy yield bounded at 60 s.
        while (QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() < 4 && clock.elapsed() < 60'000)
            QThread::yieldCurrentThread();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
        // A held copy still counts as Running and has not moved from position 0.
        EXPECT_EQ(job.state(), SplitJob::State::Running);
        EXPECT_EQ(job.position(), 0);
    }
    // Leaving the scope destroys the job. Afterwards only the source and the old video.avi remain:
    // the temporary files are gone and the old file was not replaced.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"source.avi", "video.avi"}));
    EXPECT_EQ(fileBytes(dir.file("video.avi")), "old");
}
