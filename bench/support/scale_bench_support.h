#pragma once
// What the scale benchmarks of the long lists share: a Dialogs that says Yes,
// the program's resident memory, processor time, and the longest stall while
// a list jumps to random scroll positions.
#include "platform/ui/dialogs.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace bench {

class YesDialogs final : public Dialogs {
public:
    bool confirm(const QString&) override { return true; }
    void warning(const QString&) override {}
    void warningYes(const QString&) override {}
    void information(const QString&) override {}
    void error(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    std::optional<QString> openFile(const QString&, const QString&, const QStringList&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QStringList&) override { return files; }
    std::optional<SaveFileAnswer> saveFile(const SaveFileRequest&) override { return {}; }
    std::optional<QColor> color(const QColor&) override { return {}; }
    std::optional<QString> folder(const QString&, const QString&) override { return {}; }

    QStringList files;  // the answer of every "open files"
};

inline double residentMegabytes()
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

// Processor time of this program: unlike the wall clock, not inflated by
// other programs or by the disk.
inline double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Stall {
    double wallMs = 0;
    double cpuMs = 0;
};

// The longest time (wall clock and processor) that one jump of the list to a
// random position and its repaint took.
inline Stall worstScrollStall(QAbstractScrollArea& view, int jumps = 100)
{
    QScrollBar* bar = view.verticalScrollBar();
    QRandomGenerator random(7);
    QElapsedTimer timer;
    Stall worst;
    for (int jump = 0; jump < jumps; ++jump) {
        timer.start();
        const double cpu = cpuMilliseconds();
        bar->setValue(int(random.bounded(bar->maximum() + 1)));
        view.viewport()->repaint();
        worst.wallMs = std::max(worst.wallMs, milliseconds(timer));
        worst.cpuMs = std::max(worst.cpuMs, cpuMilliseconds() - cpu);
    }
    return worst;
}

inline int runBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
