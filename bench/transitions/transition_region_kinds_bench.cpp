// One step of every region kind (77..145, 154..159) at 1920 x 1080, at a few
// points of the transition (a of 100, so a is the Percent). Target: at most
// 8 ms median per step. The time is the CPU time of the whole process (Qt may
// hand parts of a drawing to its worker threads), which stays meaningful on a
// busy machine where the wall time does not. Run by hand, e.g.
//
//   build/bench/transition_region_kinds_bench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include "transitions/transition_catalogue.h"
#include "transitions/transition_engine.h"
#include "platform/random.h"
#include "transition_bench_support.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSteps = 100;

// One engine for all runs, prepared once: the pictures' content does not
// change the cost of a step, only the step's region does.
TransitionEngine& preparedEngine()
{
    static TransitionEngine engine = [] {
        TransitionEngine e;
        e.Resize(kWidth, kHeight);
        const QImage outgoing = DiagonalGradient(QSize(kWidth, kHeight), qRgb(20, 40, 140), qRgb(40, 160, 200));
        const QImage incoming = DiagonalGradient(QSize(kWidth, kHeight), qRgb(250, 200, 40), qRgb(220, 60, 30));
        e.BeginTransition(&outgoing, incoming, qRgb(128, 128, 128));
        return e;
    }();
    return engine;
}

void regionKindStep(benchmark::State& state)
{
    const auto kind = static_cast<uint32_t>(state.range(0));
    const auto a = static_cast<int32_t>(state.range(1));
    TransitionEngine& engine = preparedEngine();
    RandomSeed(1);
    for (auto _ : state) {
        engine.RenderTransitionStep(a, kSteps, kind);
        benchmark::DoNotOptimize(engine.TransitionImage.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RunTransitionBenchmarks(argc, argv, [] {
        for (const TransitionCatalogueEntry& row : RegionKindEntries()) {
            for (const int a : {1, 10, 25, 50, 75, 100}) {
                benchmark::RegisterBenchmark("RegionKindStep", regionKindStep)
                    ->Args({row.kind, a})
                    ->ArgNames({"kind", "a"})
                    ->MeasureProcessCPUTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    });
}
