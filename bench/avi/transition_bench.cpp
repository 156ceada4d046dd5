// One step of every drawn transition kind at 1280 x 720 and 1920 x 1080.
// Targets on the reference machine at 1920 x 1080: blends (1-4) and row
// pushes (17-24) within 3 ms a step, every other kind within 8 ms.
//
//   build/bench/transition_bench --benchmark_filter=1920x1080
#include "avi/transition_catalogue.h"
#include "avi/transition_engine.h"
#include "avi/transition_kinds.h"
#include "platform/random.h"

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kSteps = 8;
constexpr int32_t kStep = 3; // a blending step of every fade

QImage testPicture(QSize size, QColor from, QColor to)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

void renderStep(benchmark::State& state, uint32_t kind, QSize size)
{
    RandomSeed(1);
    TransitionEngine engine;
    engine.Resize(size.width(), size.height());
    const QImage outgoing = testPicture(size, Qt::darkBlue, Qt::cyan);
    const QImage incoming = testPicture(size, Qt::yellow, Qt::red);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
        for (uint32_t kind = 1; kind < uint32_t(TransitionKindCount); ++kind) {
            if (TransitionCatalogueLookup(kind)->draw == nullptr)
                continue;
            const std::string name = "kind/" + std::to_string(kind) + "/" + std::to_string(size.width()) + "x"
                                     + std::to_string(size.height());
            benchmark::RegisterBenchmark(name.c_str(), renderStep, kind, size)->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
