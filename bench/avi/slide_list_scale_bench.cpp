// The AVI Creator's slide list at its capacity: 1,001 pictures inserted with
// "Insert", the window shown. Measures the cost per slide on top of loading
// its picture, the memory the list and its thumbnails hold, the longest stall
// when the list jumps to a scroll position, and "Remove All". The cost on top
// of loading is the insert less the time its loads took (on_top_ms_per_slide):
// on a shared machine, loads measured apart from the insert differ from those
// within it by more than the cost itself.
//   ./build/bench/slide_list_scale_bench
// Pictures are 1280 x 720 JPEG files, 24 different ones used in turn.
#include "../support/scale_bench_support.h"

#include "avi/avi_creator.h"
#include "avi/slide_list.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/thumbnail_view.h"

#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kDistinctPictures = 24;

QStringList writePictures(const QTemporaryDir& dir)
{
    QStringList paths;
    for (int i = 0; i < kDistinctPictures; ++i) {
        QImage image(1280, 720, QImage::Format_RGB888);
        image.fill(QColor::fromHsv(i * 15, 180, 200));
        QPainter(&image).drawText(image.rect(), Qt::AlignCenter, QString::number(i));
        paths << dir.filePath(QStringLiteral("%1.jpg").arg(i));
        image.save(paths.back());
    }
    return paths;
}

void BM_LoadSlidePicture(benchmark::State& state)
{
    QTemporaryDir dir;
    const QStringList pictures = writePictures(dir);
    int n = 0;
    const double cpu = bench::cpuMilliseconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadSlidePicture(pictures.at(n++ % kDistinctPictures)));
    // All threads, as insert_cpu_ms_per_slide counts them: the decoder has its own.
    state.counters["process_cpu_ms"] = (bench::cpuMilliseconds() - cpu) / double(state.iterations());
}
BENCHMARK(BM_LoadSlidePicture)->Unit(benchmark::kMillisecond);

// What a slide's thumbnail costs on top of loading its picture: the
// reduction to 270 x 150 and the new row of a list that is not shown. The
// argument is the picture's width: 1280 x 720 as in the list above, and a
// 24-megapixel photo, 6000 x 4000.
void BM_SlideThumbnailOfAPicture(benchmark::State& state)
{
    QTemporaryDir dir;
    const int width = int(state.range(0));
    QImage image(width, width == 1280 ? 720 : width * 2 / 3, QImage::Format_RGB888);
    image.fill(QColor::fromHsv(200, 180, 200));
    QPainter(&image).drawText(image.rect(), Qt::AlignCenter, QStringLiteral("photo"));
    const QString path = dir.filePath(QStringLiteral("picture.jpg"));
    image.save(path);
    const QImage picture = LoadSlidePicture(path);
    ThumbnailView view;
    view.setThumbnailSize(QSize(270, 150));
    const double cpu = bench::cpuMilliseconds();
    for (auto _ : state) {
        view.insertThumbnail(0, picture, QStringLiteral("Effect: 0;  Duration: 2 sec;  Transition: 1 sec"));
        benchmark::DoNotOptimize(view.thumbnail(0));
        if (view.count() >= 64)
            view.clearThumbnails();
    }
    state.counters["process_cpu_ms"] = (bench::cpuMilliseconds() - cpu) / double(state.iterations());
}
BENCHMARK(BM_SlideThumbnailOfAPicture)->Arg(1280)->Arg(6000)->Unit(benchmark::kMillisecond);

void BM_SlideListAtCapacity(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        const QStringList pictures = writePictures(dir);
        bench::YesDialogs dialogs;
        for (int i = 0; i < MaxSlides; ++i)
            dialogs.files << pictures.at(i % kDistinctPictures);
        SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
        TfAviCreator creator(dialogs, store, [] { return SlideDefaults{}; }, nullptr);
        double loadMs = 0;
        double loadCpuMs = 0;
        creator.setPictureLoader([&](const QString& path) {
            QElapsedTimer loading;
            loading.start();
            const double cpu = bench::cpuMilliseconds();
            QImage picture = LoadSlidePicture(path);
            loadCpuMs += bench::cpuMilliseconds() - cpu;
            loadMs += bench::milliseconds(loading);
            return picture;
        });
        creator.show();
        QApplication::processEvents();
        const double before = bench::residentMegabytes();

        QElapsedTimer timer;
        timer.start();
        const double cpu = bench::cpuMilliseconds();
        creator.btInsertClick();
        QApplication::processEvents();
        state.counters["insert_ms_per_slide"] = bench::milliseconds(timer) / MaxSlides;
        state.counters["insert_cpu_ms_per_slide"] = (bench::cpuMilliseconds() - cpu) / MaxSlides;
        state.counters["load_ms_per_slide"] = loadMs / MaxSlides;
        state.counters["load_cpu_ms_per_slide"] = loadCpuMs / MaxSlides;
        state.counters["on_top_ms_per_slide"] = state.counters["insert_ms_per_slide"] - loadMs / MaxSlides;
        state.counters["on_top_cpu_ms_per_slide"] = state.counters["insert_cpu_ms_per_slide"] - loadCpuMs / MaxSlides;
        state.counters["memory_MB"] = bench::residentMegabytes() - before;
        state.counters["slides"] = creator.slides().count();

        auto* view = creator.findChild<ThumbnailView*>(QStringLiteral("SlideView"));
        const bench::Stall stall = bench::worstScrollStall(*view);
        state.counters["scroll_worst_ms"] = stall.wallMs;
        state.counters["scroll_worst_cpu_ms"] = stall.cpuMs;

        timer.start();
        creator.btRemoveAllClick();
        QApplication::processEvents();
        state.counters["remove_all_ms"] = bench::milliseconds(timer);
    }
}
BENCHMARK(BM_SlideListAtCapacity)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
