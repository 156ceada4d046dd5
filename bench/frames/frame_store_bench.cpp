// The captured frames at scale: a user who grabs every frame of a long clip
// ends with ten thousand of them. Measures, with the thumbnail panel shown
// as in the main window: the cost of one add on top of writing its file, the
// memory the store and panel hold per frame, the longest stall when the panel
// jumps to a scroll position, and "Remove All".
//   ./build/bench/frame_store_bench                 (2,000 and 10,000 frames)
//   ./build/bench/frame_store_bench --benchmark_filter=/2000
// Frames are 320 x 180, about 170 KB each on disk (1.7 GB for 10,000, in a
// temporary folder that is removed afterwards).
#include "frames/frame_store.h"
#include "frames/frame_store_panel.h"
#include "frames/work_bitmap.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/thumbnail_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDistinctPictures = 16;

// Says Yes to every question; nothing else is asked here.
class YesDialogs final : public Dialogs {
public:
    bool confirm(const QString&) override { return true; }
    void warning(const QString&) override {}
    void warningYes(const QString&) override {}
    void information(const QString&) override {}
    void error(const QString&) override {}
    std::optional<QString> openFile(const QString&, const QString&, const QStringList&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QStringList&) override { return {}; }
    std::optional<SaveFileAnswer> saveFile(const SaveFileRequest&) override { return {}; }
    std::optional<QColor> color(const QColor&) override { return {}; }
    std::optional<QString> folder(const QString&, const QString&) override { return {}; }
};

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

double residentMegabytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Processor time of this program: unlike the wall clock, not inflated by
// other programs or by the disk.
double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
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
        YesDialogs dialogs;
        FrameStore store;
        store.setWorkFolder(dir.path() + QLatin1Char('/'));
        FrameStorePanel panel(store, dialogs);
        panel.resize(229, 640);
        panel.show();
        QApplication::processEvents();
        const double before = residentMegabytes();

        QElapsedTimer timer;
        const double cpuBefore = cpuMilliseconds();
        double addTotal = 0;
        double addWorst = 0;
        for (int i = 0; i < count; ++i) {
            timer.start();
            store.addFrame(frames[i % kDistinctPictures], QStringLiteral("clip_avi_%1").arg(i));
            QApplication::processEvents();  // as range capture does between frames
            const double spent = milliseconds(timer);
            addTotal += spent;
            addWorst = std::max(addWorst, spent);
        }
        state.counters["add_ms"] = addTotal / count;
        state.counters["add_cpu_ms"] = (cpuMilliseconds() - cpuBefore) / count;
        state.counters["add_worst_ms"] = addWorst;
        state.counters["memory_MB"] = residentMegabytes() - before;

        QScrollBar* bar = panel.view()->verticalScrollBar();
        QRandomGenerator random(7);
        double scrollWorst = 0;
        for (int jump = 0; jump < 100; ++jump) {
            timer.start();
            bar->setValue(int(random.bounded(bar->maximum() + 1)));
            panel.view()->viewport()->repaint();
            scrollWorst = std::max(scrollWorst, milliseconds(timer));
        }
        state.counters["scroll_worst_ms"] = scrollWorst;

        timer.start();
        const double cpuAtRemove = cpuMilliseconds();
        panel.btRemoveAllClick();
        QApplication::processEvents();
        state.counters["remove_all_ms"] = milliseconds(timer);
        state.counters["remove_all_cpu_ms"] = cpuMilliseconds() - cpuAtRemove;
    }
}
BENCHMARK(BM_FrameStoreAtScale)->Arg(2000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
