// Per-frame cost of the GIF encoder's stages on a 640 x 360 frame: the octree
// palette, the dither, the LZW compression, and the whole save of a project.
//   ./build/bench/gif_encoder_bench
#include "gif/cached_color_lookup.h"
#include "gif/color_reduction.h"
#include "gif/floyd_steinberg_ditherer.h"
#include "gif/gif_encoder.h"
#include "gif/gif_save.h"
#include "gif/lzw_encoder.h"

#include <QColor>
#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// A smooth picture with grain, like a noisy video frame.
QImage videoLikeFrame(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB888);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Grain is uniform in -12..12, since bounded(25) yields 0..24.
            const int grain = int(random.bounded(25)) - 12;
            // Red ramps across the width and green down the height (x = 320 of 640 gives 127);
            // blue is a sine along the diagonals whose phase moves with the seed, so each seed
            // gives a different frame.
            const int base[3] = {x * 255 / width, y * 255 / height, int(127 + 120 * std::sin((x + y + seed) / 40.0))};
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = uchar(std::clamp(base[c] + grain, 0, 255));
        }
    }
    return image;
}

const QImage& frame()
{
    // Built once on first use and shared by every benchmark, so generating the frame is never
    // timed.
    static const QImage image = videoLikeFrame(640, 360, 1);
    return image;
}

void BM_OctreePalette(benchmark::State& state)
{
    SystemColorReducer reducer;
    for (auto _ : state)
        benchmark::DoNotOptimize(reducer.palette(frame()));
    // Counting pixels rather than calls makes the rate pixels per second: 640 × 360 = 230,400 per
    // iteration.
    state.SetItemsProcessed(state.iterations() * frame().width() * frame().height());
}
BENCHMARK(BM_OctreePalette)->Unit(benchmark::kMillisecond);

void BM_Dither(benchmark::State& state)
{
    const GifColorTable palette = SystemColorReducer().palette(frame());
    std::vector<uint8_t> indices(size_t(frame().width()) * frame().height());
    for (auto _ : state) {
        // A fresh lookup each iteration, so building it is part of the timed cost.
        CachedColorLookup lookup(palette);
        FloydSteinbergDitherer::dither(frame().constBits(), frame().width(), frame().height(), frame().bytesPerLine(),
                                       palette, lookup, indices.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetItemsProcessed(state.iterations() * frame().width() * frame().height());
}
BENCHMARK(BM_Dither)->Unit(benchmark::kMillisecond);

void BM_Lzw(benchmark::State& state)
{
    // Reduced once outside the loop, so only the compression is timed.
    const ReducedFrame reduced = ReduceWithSystemColors(frame());
    LzwEncoder encoder;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later iterations append without regrowing.
        out.clear();
        encoder.encode(reduced.indices.data(), reduced.indices.size(), 256, 8, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * reduced.indices.size());
}
BENCHMARK(BM_Lzw)->Unit(benchmark::kMillisecond);

// 20 frames from memory (no file decoding), on 1 and on all cores.
void BM_SaveProject(benchmark::State& state)
{
    GifSaveProject project;
    project.size = frame().size();
    std::vector<QImage> pictures;
    for (int i = 0; i < 20; ++i) {
        pictures.push_back(videoLikeFrame(640, 360, quint32(i)));
        project.frames.push_back({QString::number(i), {}});
    }
    // Frame names are the indices "0" to "19", which map straight back to the pictures in memory.
    const GifFrameLoader load = [&](const QString& name) -> std::optional<QImage> { return pictures[name.toInt()]; };
    GifSaveOptions options;
    options.threads = int(state.range(0));
    for (auto _ : state) {
        // A new sink each pass, so encoded bytes never pile up across iterations.
        GifMemorySink sink;
        EncodeGifProject(project, load, sink, options);
        benchmark::DoNotOptimize(sink.bytes().data());
    }
    state.SetItemsProcessed(state.iterations() * 20);
}
// Real time, because with several threads the CPU time would add up every thread's work.
BENCHMARK(BM_SaveProject)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
