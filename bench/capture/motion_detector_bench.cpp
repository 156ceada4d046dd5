// Motion detector speed.
//
//   motion_detector_bench [benchmark options]
//       Micro-benchmarks of the per-frame work at 640 × 480: Similarity of two
//       frames (goal: under 0.3 ms on one core), and a whole frame through the
//       recorder while watching (similarity, stamp; nothing recorded).
//   motion_detector_bench --watch SECONDS [LAVFI_GRAPH]
//       Runs the Motion Detector window on a test source (default
//       testsrc2=size=640x480:rate=30) with "Capture" pressed for SECONDS
//       (default 30) and prints the process CPU time and the GUI thread's
//       (where the detector runs) as a share of one core, and how many frames
//       the AVI got. Goal: the process under 10 %. The moving test picture
//       records almost all the time after learning, so its figure includes
//       the msvc encoder; a still source (color=c=gray:size=640x480:rate=30)
//       shows what watching alone costs.
// Run with QT_QPA_PLATFORM=offscreen where there is no display.
#include "capture/motion_detector_form.h"
#include "capture/motion_recorder.h"
#include "capture/motion_similarity.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// A busy picture, shifted by `offset` pixels: two frames of a moving scene.
QImage scene(int offset)
{
    QImage picture(640, 480, QImage::Format_RGB888);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 640, 480);
    gradient.setColorAt(0, QColor(200, 40, 90));
    gradient.setColorAt(1, QColor(20, 160, 230));
    painter.fillRect(picture.rect(), gradient);
    painter.setBrush(Qt::yellow);
    painter.drawEllipse(QPoint(200 + offset, 240), 120, 90);
    return picture;
}

void BM_Similarity640x480(benchmark::State& state)
{
    const QImage a = scene(0);
    const QImage b = scene(8);
    for (auto _ : state)
        benchmark::DoNotOptimize(Similarity(a, b));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Similarity640x480)->Unit(benchmark::kMicrosecond);

// A timer that never fires: the recorder stays in its learning phase.
class IdleTimer : public PhaseTimer {
public:
    void start(std::chrono::milliseconds) override { active_ = true; }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }

private:
    bool active_ = false;
};

void BM_RecorderFrame640x480(benchmark::State& state)
{
    IdleTimer timer;
    MotionRecorder recorder(timer, [] { return QDateTime::currentDateTime(); });
    // Frames as the feed delivers them (32-bit), converted by the recorder.
    const QImage frames[] = {scene(0).convertToFormat(QImage::Format_RGB32),
                             scene(8).convertToFormat(QImage::Format_RGB32)};
    int64_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(recorder.addFrame(frames[i & 1], i * 333'333));   // 30 a second
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecorderFrame640x480)->Unit(benchmark::kMicrosecond);

// Dialogs for a run nobody watches: each text goes to stderr.
class PrintingDialogs : public Dialogs {
public:
    bool confirm(const QString& text) override { return say(text), false; }
    void warning(const QString& text) override { say(text); }
    void warningYes(const QString& text) override { say(text); }
    void information(const QString& text) override { say(text); }
    void error(const QString& text) override { say(text); }
    std::optional<QString> openFile(const QString&, const QString&, const QStringList&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QStringList&) override { return {}; }
    std::optional<SaveFileAnswer> saveFile(const SaveFileRequest&) override { return {}; }
    std::optional<QColor> color(const QColor&) override { return {}; }
    std::optional<QString> folder(const QString&, const QString&) override { return {}; }

private:
    static void say(const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

double seconds(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

int watch(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int duration = argc > 2 ? std::atoi(argv[2]) : 30;
    const QString graph = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("testsrc2=size=640x480:rate=30");
    QTemporaryDir folder;
    PrintingDialogs dialogs;
    const CaptureSource source{QStringLiteral("Test source"),
                               {QStringLiteral("lavfi"), graph},
                               {},
                               {}};
    TMotionDetForm form(dialogs, [source] { return std::vector{source}; }, [] { return QDateTime::currentDateTime(); });
    form.show();
    form.findChild<QLineEdit*>(QStringLiteral("FilenameEdit1"))->setText(folder.filePath(QStringLiteral("watch.avi")));
    int frames = 0;
    form.findChild<QPushButton*>(QStringLiteral("btCapture"))->click();
    QObject::connect(form.findChild<LiveCapture*>(), &LiveCapture::frameArrived, [&frames] { ++frames; });

    const double processStart = seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double threadStart = seconds(CLOCK_THREAD_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(duration * 1000, &app, &QApplication::quit);
    app.exec();
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const double process = seconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
    const double thread = seconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
    form.findChild<QPushButton*>(QStringLiteral("btCapture"))->click();   // closes the AVI
    std::printf("%.1f s watched, %d frames (%.1f a second)\n", elapsed, frames, frames / elapsed);
    std::printf("process CPU: %.2f s = %.1f %% of one core\n", process, 100.0 * process / elapsed);
    std::printf("GUI thread (detector, view, graph, file): %.2f s = %.1f %% of one core\n", thread,
                100.0 * thread / elapsed);
    std::printf("AVI: %lld bytes\n", QFileInfo(folder.filePath(QStringLiteral("watch.avi"))).size());
    return frames > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--watch") == 0)
        return watch(argc, argv);
    QGuiApplication app(argc, argv);   // the stamp's font
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
