// One step of every drawn transition kind at 1280 x 720 and 1920 x 1080.
// Targets on the reference machine at 1920 x 1080: blends (1-4) and row
// pushes (17-24) within 3 ms a step, every other kind within 8 ms.
//
//   build/bench/transition_bench --benchmark_filter=1920x1080
#include "transitions/transition_catalogue.h"
#include "transitions/transition_engine.h"
#include "transitions/transition_kinds.h"
#include "platform/random.h"
#include "transition_bench_support.h"

namespace {

constexpr int32_t kSteps = 8;
constexpr int32_t kStep = 3; // a blending step of every fade

void renderStep(benchmark::State& state, uint32_t kind, QSize size)
{
    RandomSeed(1);
    TransitionEngine engine;
    engine.Resize(size.width(), size.height());
    const QImage outgoing = DiagonalGradient(size, QColor(Qt::darkBlue).rgb(), QColor(Qt::cyan).rgb());
    const QImage incoming = DiagonalGradient(size, QColor(Qt::yellow).rgb(), QColor(Qt::red).rgb());
    engine.BeginTransition(&outgoing, incoming, qRgb(40, 40, 40));
    // Bring the random kinds' tally to where step kStep finds it.
    for (int32_t a = 1; a < kStep; ++a)
        engine.RenderTransitionStep(a, kSteps, kind);
    const int32_t tally = engine.PointsPlaced;
    for (auto _ : state) {
        engine.PointsPlaced = tally;
        engine.RenderTransitionStep(kStep, kSteps, kind);
        benchmark::DoNotOptimize(engine.TransitionImage.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RunTransitionBenchmarks(argc, argv, [] {
        for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
            for (uint32_t kind = 1; kind < uint32_t(TransitionKindCount); ++kind) {
                if (TransitionCatalogueLookup(kind)->draw == nullptr)
                    continue;
                const std::string name = "kind/" + std::to_string(kind) + "/" + std::to_string(size.width()) + "x"
                                         + std::to_string(size.height());
                benchmark::RegisterBenchmark(name.c_str(), renderStep, kind, size)->Unit(benchmark::kMillisecond);
            }
        }
    });
}
