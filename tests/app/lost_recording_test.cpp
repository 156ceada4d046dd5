// A recording killed mid-way (a camera recording, a motion burst) is not
// lost: a start while its program still lives leaves it alone, the sweep of
// stale temporaries keeps it, and the desktop program's next start asks
// about it and keeps it as "<name> (recovered).avi", indexed and playable,
// or deletes it. The recordings are made by a child process (this program,
// running the disabled test below) that is killed with SIGKILL.
#include "app/main_window.h"
#include "app/recording_recovery.h"
#include "capture/motion_detector.h"
#include "capture/motion_recorder.h"
#include "platform/media/capture/live_capture.h"
#include "platform/media/capture/recording_salvage.h"
#include "platform/settings/settings_store.h"
#include "platform/temporary_files.h"

#include "scripted_dialogs.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>

namespace {

using namespace std::chrono_literals;

// These variables carry the child's orders: which recorder to run, the file to record into, and
// the state folder it must share with the parent so the parent can see its journal.
constexpr char kOrder[] = "KELVARA_TEST_RECORD_UNTIL_KILLED";   // "camera" or "motion"
constexpr char kTarget[] = "KELVARA_TEST_RECORD_TARGET";
constexpr char kState[] = "KELVARA_TEST_RECORD_STATE";

// A phase timer that runs until stopped or told to expire: a burst started
// on it records until the process is killed.
class HeldTimer final : public PhaseTimer {
public:
    // The duration is ignored, and the timer stays active until stop(), so it never expires on its
    // own.
    void start(std::chrono::milliseconds) override { active_ = true; }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }

private:
    bool active_ = false;
};

QImage scene(int n, bool moving)
{
    QImage picture(320, 240, QImage::Format_RGB888);
    picture.fill(QColor(40, 90, 160));
    if (moving) {
        QPainter painter(&picture);
        // The white bar moves 7 pixels per frame and wraps within 280 columns, so its 40-pixel
        // width stays inside the 320-pixel picture. For example, n = 41 puts it at 287 % 280 = 7.
        painter.fillRect((n * 7) % 280, 60, 40, 120, Qt::white);
    }
    return picture;
}

[[noreturn]] void recordMotionUntilKilled(const QString& target)
{
    HeldTimer timer;
    // The clock always returns the same time.
    MotionRecorder recorder(timer, [] { return QDateTime(QDate(2026, 12, 14), QTime(21, 0)); });
    recorder.start(target, 10, {320, 240});
    // The time advances by one fixed step per frame.
    int64_t time = 0;
    const auto shoot = [&](int n, bool moving) {
        recorder.addFrame(scene(n, moving), time);
        time += 1'000'000;
    };
    // Five unchanging frames, added while the held timer is active, give the detector its still
    // picture.
    for (int n = 0; n < 5; ++n)
        shoot(n, false);
    timer.stop();
    recorder.detector().phaseTimerExpired();   // learning is over: the next change starts a burst
    // The loop never ends: moving frames keep the burst recording until SIGKILL, and the 20 ms
    // pause makes the file grow at a pace the parent can watch.
    for (int n = 0;; ++n) {
        shoot(n, true);
        QThread::msleep(20);
    }
}

[[noreturn]] void recordCameraUntilKilled(const QString& target)
{
    LiveCapture capture;
    // The source is ffmpeg's lavfi testsrc2 at 320x240 and 15 fps in yuyv422, with a 440 Hz sine
    // at 22050 Hz as sound.
    const CaptureSource standIn{QStringLiteral("Test source (lavfi)"),
                                {QStringLiteral("lavfi"), QStringLiteral("testsrc2=size=320x240:rate=15,format=yuyv422")},
                                {QStringLiteral("lavfi"), QStringLiteral("sine=frequency=440:sample_rate=22050")},
                                {}};
    // A failed open or start aborts the child. The parent sees this as a child that stopped
    // running before its file grew.
    if (!capture.open(standIn) || !capture.startRecording({target, 15, true, QStringLiteral("MJPG"), {}}))
        std::abort();
    // The loop waits forever, so recording goes on until the parent kills the process.
    for (;;)
        test::waitUntil([] { return false; }, 1000ms);
}

// The recording side, run in a child process by the tests below.
TEST(LostRecordingChild, DISABLED_RecordsUntilKilled)
{
    // The test runs only when the parent sets the order. Run by hand without one, it stops at
    // once.
    const QString order = qEnvironmentVariable(kOrder);
    ASSERT_FALSE(order.isEmpty());
    // The state folder is set before recording starts, so the child's journal lands where the
    // parent's LostRecordings and RemoveStaleTemporaries look.
    qputenv("XDG_STATE_HOME", qgetenv(kState));
    const QString target = qEnvironmentVariable(kTarget);
    // Any order other than "motion" runs the camera recorder.
    if (order == QLatin1String("motion"))
        recordMotionUntilKilled(target);
    recordCameraUntilKilled(target);
}

QStringList temporariesOf(const QString& target)
{
    const QFileInfo info(target);
    QStringList found;
    // A temporary is a hidden file in the target's folder named "." + the target's name + a
    // suffix. For Capture.avi the pattern is ".Capture.avi.*".
    for (const QString& name :
         QDir(info.absolutePath()).entryList({QLatin1Char('.') + info.fileName() + QStringLiteral(".*")},
                                            QDir::Files | QDir::Hidden))
        found << info.absolutePath() + u'/' + name;
    return found;
}

// The journals in the state folder but this program's own (named after its
// process number), which its settings and frames keep while it runs.
QStringList journalsOfOthers()
{
    // The parent's own journals start with its process number and a dash; everything else is
    // counted.
    const QString own = QString::number(QCoreApplication::applicationPid()) + u'-';
    QStringList others;
    for (const QString& name : QDir(TemporaryJournalFolder()).entryList(QDir::Files | QDir::Hidden))
        if (!name.startsWith(own))
            others << name;
    return others;
}

struct Probed {
    // -1 stays when no video stream is found, which is distinct from a stream with zero frames.
    int videoFrames = -1;
    int audioPackets = 0;
    double seconds = 0;
};

Probed probe(const QString& path)
{
    // -count_packets fills nb_read_packets for each stream. The JSON gives counts and durations as
    // strings, hence the conversions below.
    const test::ToolResult result = test::runTool(
        QStringLiteral("ffprobe"), {"-v", "error", "-count_packets", "-show_streams", "-of", "json", path});
    Probed probed;
    for (const QJsonValue& value : QJsonDocument::fromJson(result.output).object().value("streams").toArray()) {
        const QJsonObject stream = value.toObject();
        if (stream.value("codec_type").toString() == QLatin1String("video")) {
            probed.videoFrames = stream.value("nb_read_packets").toString().toInt();
            probed.seconds = stream.value("duration").toString().toDouble();
        } else {
            probed.audioPackets = stream.value("nb_read_packets").toString().toInt();
        }
    }
    return probed;
}

bool decodesCleanly(const QString& path)
{
    // -xerror stops ffmpeg with an error status at the first decoding error, and -v error prints
    // only errors. A clean decode therefore means exit code 0 and no output, with the frames going
    // to the null muxer.
    const test::ToolResult result =
        test::runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-xerror", "-i", path, "-f", "null", "-"});
    return result.exitCode == 0 && result.output.trimmed().isEmpty();
}

bool hasIndex(const QString& path)
{
    QFile file(path);
    // "idx1" is the tag of the AVI index chunk, searched for anywhere in the file.
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("idx1");
}

class LostRecordingTest : public ::testing::Test {
protected:
    // The documents folder must exist before a window is built over it.
    LostRecordingTest() { QDir().mkpath(documents); }

    // A child records into `target` until it has written `bytes`; it is then
    // stopped (alive, so its recording must be left alone) and killed.
    QString recordAndKill(const char* kind, const QString& target, qint64 bytes)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kOrder, kind);
        environment.insert(kTarget, target);
        // The parent's state folder travels under kState, and the child sets XDG_STATE_HOME from
        // it.
        environment.insert(kState, qEnvironmentVariable("XDG_STATE_HOME"));
        environment.insert(QStringLiteral("TMPDIR"), work.path());   // its own scratch HOME goes with ours
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // The child is this same test program, told to run only the disabled child test.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=LostRecordingChild.*"});
        EXPECT_TRUE(child.waitForStarted());
        // The wait also ends if the child stops running, so a failed start does not cost the full
        // 60 s. The next line tells the two outcomes apart.
        const bool grown = test::waitUntil(
            [&] {
                const QStringList found = temporariesOf(target);
                return child.state() != QProcess::Running
                    || (!found.isEmpty() && QFileInfo(found.first()).size() > bytes);
            },
            60s);
        EXPECT_TRUE(grown && child.state() == QProcess::Running) << "the recording did not get going";
        const QStringList found = temporariesOf(target);
        EXPECT_EQ(found.size(), 1);

        ::kill(pid_t(child.processId()), SIGSTOP);
        EXPECT_TRUE(LostRecordings().recordings().empty()) << "its program still lives";
        RemoveStaleTemporaries();
        EXPECT_EQ(temporariesOf(target), found);

        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        // value(0) gives an empty string when nothing was found, which the caller checks.
        return found.value(0);
    }

    TForm1& start()
    {
        // Building the window is when the lost-recording question is asked, so the answer has to
        // be scripted before start() is called.
        store = std::make_unique<SettingsStore>(work.file(QStringLiteral("settings.ini")));
        form = std::make_unique<TForm1>(dialogs, *store, documents);
        return *form;
    }

    // The questions asked since the `from`-th dialog.
    QStringList confirmations(size_t from) const
    {
        // `from` indexes all dialogs shown so far, so questions from earlier cases are skipped;
        // only Confirm dialogs are collected.
        QStringList texts;
        for (size_t n = from; n < dialogs.shown().size(); ++n)
            if (dialogs.shown()[n].kind == ScriptedDialogs::Kind::Confirm)
                texts << dialogs.shown()[n].text;
        return texts;
    }

    test::ScratchDir work;
    // documents is initialised from work, which is declared first and so is built first.
    QString documents = work.file(QStringLiteral("Documents"));
    ScriptedDialogs dialogs;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<TForm1> form;
};

TEST_F(LostRecordingTest, TheNextStartOffersAKilledRecordingAndKeepsItIndexedOrDeletesIt)
{
    const struct {
        const char* kind;
        const char* target;
        qint64 bytes;   // recorded before the kill
        bool keep;
        bool sound;
        int rate;
    } cases[] = {
        {"camera", "Capture.avi", 300'000, true, true, 15},
        {"motion", "motion.avi", 60'000, true, false, 10},
        {"camera", "declined.avi", 100'000, false, true, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.target);
        const QString target = work.file(QLatin1String(c.target));
        const QString temporary = recordAndKill(c.kind, target, c.bytes);
        ASSERT_FALSE(temporary.isEmpty());
        // Once its program is dead, a sweep still keeps the temporary, because it holds a
        // recording.
        RemoveStaleTemporaries();
        ASSERT_TRUE(QFileInfo::exists(temporary)) << "a recording is not swept away";
        // The cut file is probed before the window starts, so its frame count can be compared with
        // the kept file.
        const std::optional<CutRecording> cut = ProbeCutRecording(temporary);
        ASSERT_TRUE(cut);
        ASSERT_GT(cut->videoFrames, 0);

        const size_t shownBefore = dialogs.shown().size();
        dialogs.answerConfirm(c.keep);
        start();
        const QStringList asked = confirmations(shownBefore);
        ASSERT_EQ(asked.size(), 1);
        // The question quotes the full target path.
        EXPECT_TRUE(asked[0].contains(QStringLiteral("\"%1\"").arg(target))) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains(QStringLiteral("of it can be kept"))) << asked[0].toStdString();
        // For example, Capture.avi is kept as "Capture (recovered).avi" in the work folder.
        const QString kept = work.file(QFileInfo(target).completeBaseName() + QStringLiteral(" (recovered).avi"));
        EXPECT_TRUE(asked[0].contains(QFileInfo(kept).fileName())) << asked[0].toStdString();
        // Either answer removes the temporary and creates no file under the target's own name.
        EXPECT_FALSE(QFileInfo::exists(temporary));
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(journalsOfOthers(), QStringList()) << "the dead child's journal is settled";

        ASSERT_EQ(QFileInfo::exists(kept), c.keep);
        if (c.keep) {
            const Probed probed = probe(kept);
            EXPECT_NEAR(probed.videoFrames, cut->videoFrames, 1);
            // The duration must match frames / rate within 0.2 s: for example, 45 frames at 15 fps
            // give 3 s.
            EXPECT_NEAR(probed.seconds, double(probed.videoFrames) / c.rate, 0.2);
            // Only the camera cases record sound; the motion recorder writes video alone.
            EXPECT_EQ(probed.audioPackets > 0, c.sound);
            EXPECT_TRUE(decodesCleanly(kept));
            EXPECT_TRUE(hasIndex(kept));
        }
        // The window is destroyed so that the next case's start() builds and asks afresh.
        form.reset();
    }
}

TEST(RecoveredRecordingName, TakesTheFirstFreeName)
{
    test::ScratchDir dir;
    const QString target = dir.file("Capture.avi");
    const struct {
        QStringList existing;
        const char* expected;
    } cases[] = {
        {{}, "Capture (recovered).avi"},
        {{"Capture (recovered).avi"}, "Capture (recovered 2).avi"},
        {{"Capture (recovered).avi", "Capture (recovered 2).avi"}, "Capture (recovered 3).avi"},
    };
    // The files from earlier cases stay in the folder, so the first free name moves on from
    // "(recovered)" to "(recovered 2)" and then "(recovered 3)".
    for (const auto& c : cases) {
        for (const QString& name : c.existing)
            QFile(dir.file(name)).open(QIODevice::WriteOnly);
        EXPECT_EQ(RecoveredRecordingName(target), dir.file(QLatin1String(c.expected)));
    }
}

TEST(LostRecordingQuestion, NamesTheFileItsDurationAndTheNameItIsKeptUnder)
{
    // Durations are in units of 10'000'000 per second. 42 s plus 9'999'999 units reads "42 s", so
    // fractions are dropped. 185 s reads "3 min 05 s". 3727 s reads "1 h 02 min", dropping the
    // seconds. A duration of -1 leaves out the sentence.
    const struct {
        int64_t duration;
        const char* kept;
    } cases[] = {
        {42 * 10'000'000LL + 9'999'999, " 42 s of it can be kept."},
        {(3 * 60 + 5) * 10'000'000LL, " 3 min 05 s of it can be kept."},
        {(3600 + 2 * 60 + 7) * 10'000'000LL, " 1 h 02 min of it can be kept."},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LostRecordingQuestion("/home/me/Videos/Capture.avi", c.duration, "/home/me/Videos/Capture (recovered).avi"),
                  QStringLiteral("Kelvara was stopped while recording \"/home/me/Videos/Capture.avi\".%1\n\n"
                                 "Do you want to keep the recording as \"Capture (recovered).avi\"? If not, it is deleted.")
                      .arg(QLatin1String(c.kept)));
}

} // namespace
