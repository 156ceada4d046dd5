// The captured frames at scale: a user who grabs every frame of a long clip
// ends with ten thousand of them. Measures, with the thumbnail panel shown
// as in the main window: the cost of one add on top of writing its file, the
// memory the store and panel hold per frame, the longest stall when the panel
// jumps to a scroll position, and "Remove All".
//   ./build/bench/frame_store_bench                 (2,000 and 10,000 frames)
//   ./build/bench/frame_store_bench --benchmark_filter=/2000
// Frames are 320 x 180, about 170 KB each on disk (1.7 GB for 10,000, in a
// temporary folder that is removed afterwards). With TMPDIR=/dev/shm the
// disk is out of the figures; the *_cpu_ms counters leave out waiting for
// the disk and for other programs on a busy machine.
#include "../support/scale_bench_support.h"

#include "frames/frame_store.h"
#include "frames/frame_store_panel.h"
#include "frames/work_bitmap.h"
#include "platform/ui/thumbnail_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <vector>

namespace {

constexpr int kDistinctPictures = 16;

std::vector<QImage> pictures()
{
    std::vector<QImage> result;
    for (int i = 0; i < kDistinctPictures; ++i) {
        QImage picture(320, 180, QImage::Format_RGB888);
        picture.fill(QColor::fromHsv(i * 360 / kDistinctPictures, 200, 220));
        QPainter painter(&picture);
        painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(i));
        result.push_back(picture);
    }
    return result;
}

// The file write alone, the floor under every add.
void BM_WriteFrameFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::vector<QImage> frames = pictures();
    int n = 0;
    for (auto _ : state) {
        WriteWorkBitmap(frames[n % kDistinctPictures], dir.filePath(QString::number(n % 64) + QStringLiteral(".bmp")));
        ++n;
    }
}
BENCHMARK(BM_WriteFrameFile)->Unit(benchmark::kMillisecond);

// The store alone, without a panel: the file, the list and its line on disk.
void BM_AddFrameWithoutPanel(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::vector<QImage> frames = pictures();
    FrameStore store;
    store.setWorkFolder(dir.path() + QLatin1Char('/'));
    int n = 0;
    for (auto _ : state)
        store.addFrame(frames[n++ % kDistinctPictures], QStringLiteral("clip"));
}
BENCHMARK(BM_AddFrameWithoutPanel)->Unit(benchmark::kMillisecond);

// What showing one new thumbnail costs: read back its file and reduce it.
void BM_ThumbnailOfAFrameFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("0.bmp"));
    WriteWorkBitmap(pictures().front(), path);
    for (auto _ : state) {
        ThumbnailView view;
        view.setThumbnailLoader(ReadWorkBitmap);
        view.addThumbnailFile(path, QStringLiteral("clip"));
        benchmark::DoNotOptimize(view.thumbnail(0));
    }
}
BENCHMARK(BM_ThumbnailOfAFrameFile)->Unit(benchmark::kMillisecond);

// Fills the store through the panel, then scrolls and removes everything.
void BM_FrameStoreAtScale(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<QImage> frames = pictures();
    for (auto _ : state) {
        QTemporaryDir dir;
        bench::YesDialogs dialogs;
        FrameStore store;
        store.setWorkFolder(dir.path() + QLatin1Char('/'));
        FrameStorePanel panel(store, dialogs);
        panel.resize(229, 640);
        panel.show();
        QApplication::processEvents();
        const double before = bench::residentMegabytes();

        // The add itself (file, lists, thumbnail) apart from the repaint that
        // shows it, which range capture lets happen between frames.
        QElapsedTimer timer;
        double addCpu = 0;
        double paintCpu = 0;
        double addWorst = 0;
        double wallTotal = 0;
        for (int i = 0; i < count; ++i) {
            timer.start();
            const double atStart = bench::cpuMilliseconds();
            store.addFrame(frames[i % kDistinctPictures], QStringLiteral("clip_avi_%1").arg(i));
            const double added = bench::cpuMilliseconds();
            QApplication::processEvents();
            addCpu += added - atStart;
            paintCpu += bench::cpuMilliseconds() - added;
            const double spent = bench::milliseconds(timer);
            wallTotal += spent;
            addWorst = std::max(addWorst, spent);
        }
        state.counters["add_ms"] = wallTotal / count;
        state.counters["add_cpu_ms"] = addCpu / count;
        state.counters["repaint_cpu_ms"] = paintCpu / count;
        state.counters["add_worst_ms"] = addWorst;
        state.counters["memory_MB"] = bench::residentMegabytes() - before;

        const bench::Stall stall = bench::worstScrollStall(*panel.view());
        state.counters["scroll_worst_ms"] = stall.wallMs;
        state.counters["scroll_worst_cpu_ms"] = stall.cpuMs;

        timer.start();
        const double cpuAtRemove = bench::cpuMilliseconds();
        panel.btRemoveAllClick();
        QApplication::processEvents();
        state.counters["remove_all_ms"] = bench::milliseconds(timer);
        state.counters["remove_all_cpu_ms"] = bench::cpuMilliseconds() - cpuAtRemove;
    }
}
BENCHMARK(BM_FrameStoreAtScale)->Arg(2000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
