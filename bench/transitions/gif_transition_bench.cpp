// One "Add" of the GIF page's " Transition effect " group for every effect
// ("add/..."): composing the two frames, the nine steps and the nine frame
// files written to a work folder. Goal: under 40 ms at 640 x 360 and under
// 250 ms at 1920 x 1080 for every kind, so that "Add" feels instant. The
// nine steps alone, without files ("steps/..."), show what the effect costs.
//
//   QT_QPA_PLATFORM=offscreen build/bench/gif_transition_bench --benchmark_filter=add/
#include "frames/frame_store.h"
#include "gif/gif_project.h"
#include "gif/gif_transition.h"
#include "platform/frame_memory.h"
#include "platform/random.h"
#include "transition_bench_support.h"

#include <QTemporaryDir>

namespace {

void addTransition(benchmark::State& state, GifTransitionKind kind, QSize size)
{
    RandomSeed(1);
    QTemporaryDir work;
    FrameStore store;
    store.setWorkFolder(work.path() + u'/');
    GifProject project(store);
    project.globalSize = size;
    project.appendFrame(project.storeFrameFile(DiagonalGradient(size, QColor(Qt::darkBlue).rgb(), QColor(Qt::cyan).rgb())));
    project.appendFrame(project.storeFrameFile(DiagonalGradient(size, QColor(Qt::yellow).rgb(), QColor(Qt::red).rgb())));
    for (auto _ : state) {
        AddGifTransition(project, 0, [kind] { return kind; });
        state.PauseTiming();
        while (project.count() > 2)
            project.removeFrame(1);
        state.ResumeTiming();
    }
}

void stepsOnly(benchmark::State& state, GifTransitionKind kind, QSize size)
{
    RandomSeed(1);
    const QImage a = DiagonalGradient(size, QColor(Qt::darkBlue).rgb(), QColor(Qt::cyan).rgb());
    const QImage b = DiagonalGradient(size, QColor(Qt::yellow).rgb(), QColor(Qt::red).rgb());
    for (auto _ : state) {
        GenerateGifTransition(a, b, Qt::white, [kind] { return kind; }, [](int, const QImage& frame) {
            benchmark::DoNotOptimize(frame.constBits());
            return true;
        });
    }
}

} // namespace

int main(int argc, char** argv)
{
    KeepFrameBuffersInHeap();  // as the program runs
    return RunTransitionBenchmarks(argc, argv, [] {
        for (const QSize size : {QSize(640, 360), QSize(1920, 1080)}) {
            const QStringList names = GifTransitionNames();
            for (GifTransitionKind kind = 0; kind < kGifTransitionKinds; ++kind) {
                const std::string name = std::to_string(kind) + "-" + names.at(kind).toStdString() + "/"
                                         + std::to_string(size.width()) + "x" + std::to_string(size.height());
                benchmark::RegisterBenchmark(("add/" + name).c_str(), addTransition, kind, size)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(("steps/" + name).c_str(), stepsOnly, kind, size)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    });
}
