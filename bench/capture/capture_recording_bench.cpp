// Records the lavfi stand-in camera (640 x 480, 30 pictures a second, paced
// like a camera) as MJPEG at 30 fps for 60 s, then counts the file's frames
// with ffprobe. Goal: no dropped frames, i.e. no frame that repeats a late
// picture, and the file holds 30 frames for every second.
//
//   ./build/bench/capture_recording_bench [--benchmark_...]
//   KELVARA_BENCH_SECONDS=10 shortens the run.
#include "platform/media/capture/live_capture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace {

int seconds()
{
    const int value = qEnvironmentVariableIntValue("KELVARA_BENCH_SECONDS");
    return value > 0 ? value : 60;
}

int64_t probedFrames(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                                             "stream=nb_read_packets", "-of", "csv=p=0", path});
    probe.waitForFinished(120000);
    return probe.readAllStandardOutput().trimmed().toLongLong();
}

void RecordMjpeg640x480At30(benchmark::State& state)
{
    const CaptureSource source{QStringLiteral("Test source (lavfi)"),
                               {QStringLiteral("lavfi"), QStringLiteral("testsrc2=size=640x480:rate=30,format=yuyv422")},
                               {},
                               {}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.avi"));
    for (auto _ : state) {
        LiveCapture capture;
        if (!capture.open(source) || !capture.startRecording({path, 30, false, QStringLiteral("MJPG"), {}})) {
            state.SkipWithError(capture.errorText().toStdString().c_str());
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(seconds()));
        capture.stopRecording();
        const RecordingCounts counts = capture.recordingCounts();
        state.counters["frames_in_file"] = double(probedFrames(path));
        state.counters["frames_expected"] = double(seconds() * 30);
        state.counters["repeated_late"] = double(counts.repeated);
        state.counters["skipped"] = double(counts.skipped);
    }
}

BENCHMARK(RecordMjpeg640x480At30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);   // the feed posts its pictures to this thread
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
