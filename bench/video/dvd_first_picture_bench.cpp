// Time from opening a DVD to its first menu picture at display size: what the
// DVD window waits for after Open. The disc is authored by
// bench/video/dvd_vs_ffmpeg.sh (or the tests); give its folder in KELVARA_DVD.
#include "platform/media/dvd/dvd_source.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

void BM_DvdOpenToFirstPicture(benchmark::State& state)
{
    const char* disc = std::getenv("KELVARA_DVD");
    if (!disc) {
        state.SkipWithError("KELVARA_DVD names no disc folder");
        return;
    }
    for (auto _ : state) {
        DvdSource source{QString::fromLocal8Bit(disc)};
        while (source.advance() != DvdSource::Step::Picture) {
        }
        benchmark::DoNotOptimize(source.picture());
    }
}
BENCHMARK(BM_DvdOpenToFirstPicture)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
