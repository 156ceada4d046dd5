// The GIF project list at scale: ten thousand captured frames loaded into it
// ("Loads a captured frames into GIF project"), with the page shown as in the
// main window. Measures the cost per frame on top of copying its file, the
// memory the project and list hold, the longest stall when the list jumps to
// a scroll position, and "Removes all images".
//   ./build/bench/gif_project_scale_bench
// Frames are 160 x 90 (43 KB on disk, twice: captured and GIF copy).
#include "../support/scale_bench_support.h"

#include "frames/frame_store.h"
#include "gif/gif_page.h"
#include "gif/gif_project.h"
#include "gif/image_series_dialog.h"

#include <QAbstractButton>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QImage picture(int i)
{
    QImage image(160, 90, QImage::Format_RGB888);
    image.fill(QColor::fromHsv(i * 37 % 360, 200, 220));
    return image;
}

void BM_CopyFrameFile(benchmark::State& state)
{
    QTemporaryDir dir;
    FrameStore store;
    store.setWorkFolder(dir.path() + QLatin1Char('/'));
    store.addFrame(picture(0), QStringLiteral("a"));
    int n = 0;
    for (auto _ : state) {
        const QString copy = dir.filePath(QStringLiteral("g%1.bmp").arg(n++ % 64));
        QFile::remove(copy);
        QFile::copy(store.framePath(0), copy);
    }
}
BENCHMARK(BM_CopyFrameFile)->Unit(benchmark::kMillisecond);

void BM_GifProjectAtScale(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        QTemporaryDir dir;
        bench::YesDialogs dialogs;
        FrameStore store;
        store.setWorkFolder(dir.path() + QLatin1Char('/'));
        for (int i = 0; i < count; ++i)
            store.addFrame(picture(i), QStringLiteral("f%1").arg(i));
        GifProject project(store);
        QProgressBar progress;
        TForm22 series(dialogs);
        GifAnimatorPage page(project, dialogs, &progress, series);
        page.resize(560, 440);
        page.show();
        QApplication::processEvents();
        const double before = bench::residentMegabytes();

        QElapsedTimer timer;
        timer.start();
        const double cpu = bench::cpuMilliseconds();
        page.findChild<QAbstractButton*>(QStringLiteral("SpeedButton23"))->click();
        QApplication::processEvents();
        state.counters["load_ms_per_frame"] = bench::milliseconds(timer) / count;
        state.counters["load_cpu_ms_per_frame"] = (bench::cpuMilliseconds() - cpu) / count;
        state.counters["memory_MB"] = bench::residentMegabytes() - before;
        state.counters["frames"] = project.count();

        auto* list = page.findChild<QListWidget*>(QStringLiteral("ListBox3"));
        const bench::Stall stall = bench::worstScrollStall(*list);
        state.counters["scroll_worst_ms"] = stall.wallMs;
        state.counters["scroll_worst_cpu_ms"] = stall.cpuMs;

        timer.start();
        page.findChild<QAbstractButton*>(QStringLiteral("SpeedButton22"))->click();
        QApplication::processEvents();
        state.counters["remove_all_ms"] = bench::milliseconds(timer);
    }
}
BENCHMARK(BM_GifProjectAtScale)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
