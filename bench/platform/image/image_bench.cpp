// Speed of the picture operations: resampling with each of the editor's ten
// filters against swscale used directly on packed RGB, the editor's full
// preview cycle (load the work-folder bitmap, apply, draw) for every option
// page, and loading and saving a work-folder bitmap.
//
// Run: build/bench/image_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "platform/image/edit_operation.h"
#include "platform/image/image_file.h"
#include "platform/image/image_ops.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Labels indexed by the filter argument, in the same order as the kFlags table below. Both
// benchmarks look up state.range(0) here, so there must be an entry for every index below
// ImageOps::kResampleFilterCount.
const char* const kFilterNames[] = {"None", "Triangle", "Hermite", "Bell", "BSpline",
                                    "Lanczos3", "Mitchell", "Nearest", "Linear", "FastLinear"};

// A photo-like picture: smooth gradients with some noise, so that no
// filter meets a degenerate input.
QImage scene(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB888);
    // The fixed seed makes every run build the same picture, so timings from different runs
    // measure the same input.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < width; ++x, row += 3) {
            // Noise of 0 to 31 is added to each channel and wraps with & 255. For example, x =
            // 2559 at width 2560 gives 2559 * 255 / 2560 = 254, and with noise 31 that is 285 &
            // 255 = 29.
            const int noise = int(random.bounded(32));
            row[0] = uchar((x * 255 / width + noise) & 255);
            row[1] = uchar((y * 255 / height + noise) & 255);
            // Blue ramps along the diagonal only up to 127 before noise: (2559 + 1599) * 128 /
            // 4160 = 127.
            row[2] = uchar(((x + y) * 128 / (width + height) + noise) & 255);
        }
    }
    return picture;
}

const QImage& source2560()
{
    // Built once on first use. Both benchmarks call this before their timed loop, so building the
    // picture is never timed.
    static const QImage picture = scene(2560, 1600);
    return picture;
}

void BM_Resample(benchmark::State& state)
{
    // range(0) picks the filter, and range(1) and range(2) give the target size.
    const auto filter = ImageOps::filterFromIndex(int(state.range(0)));
    const int width = int(state.range(1)), height = int(state.range(2));
    const QImage& source = source2560();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageOps::resample(source, width, height, filter));
    state.SetLabel(kFilterNames[state.range(0)]);
}

// The matching swscale kernel applied directly to packed 24-bit RGB, as a
// caller without the planar detour would use it.
void BM_SwscalePackedRgb(benchmark::State& state)
{
    // swscale flags in kFilterNames order, one per editor filter. Several editor filters map to
    // the same flag, such as SWS_BICUBIC.
    static const int kFlags[] = {SWS_POINT, SWS_BILINEAR, SWS_BICUBIC, SWS_GAUSS, SWS_BICUBIC,
                                 SWS_LANCZOS, SWS_BICUBIC, SWS_POINT, SWS_BILINEAR, SWS_FAST_BILINEAR};
    const int width = int(state.range(1)), height = int(state.range(2));
    const QImage& source = source2560();
    // The context is made once, outside the loop, so only the scaling is timed. The unique_ptr
    // frees it with sws_freeContext.
    std::unique_ptr<SwsContext, decltype(&sws_freeContext)> context(
        sws_getContext(source.width(), source.height(), AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_RGB24,
                       kFlags[state.range(0)], nullptr, nullptr, nullptr),
        &sws_freeContext);
    for (auto _ : state) {
        // The target is allocated on each iteration, so this side also pays for a new image, as
        // resample does when it returns one.
        QImage target(width, height, QImage::Format_RGB888);
        // Packed RGB uses only plane 0, and the other entries are zero. The strides come from
        // bytesPerLine because QImage rows may be padded beyond width * 3.
        const uint8_t* in[4] = {source.constBits()};
        const int inStride[4] = {int(source.bytesPerLine())};
        uint8_t* out[4] = {target.bits()};
        const int outStride[4] = {int(target.bytesPerLine())};
        // The whole source goes in as one slice, from row 0 through its full height.
        sws_scale(context.get(), in, inStride, 0, source.height(), out, outStride);
        benchmark::DoNotOptimize(target);
    }
    state.SetLabel(kFilterNames[state.range(0)]);
}

void resampleArguments(benchmark::internal::Benchmark* bench)
{
    // Each filter is registered at two sizes: 2560 x 1600 down to 2048 x 1280 (a factor of 0.8),
    // and down to 320 x 200 (one eighth).
    for (int filter = 0; filter < ImageOps::kResampleFilterCount; ++filter) {
        bench->Args({filter, 2048, 1280});
        bench->Args({filter, 320, 200});
    }
    bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Resample)->Apply(resampleArguments);
BENCHMARK(BM_SwscalePackedRgb)->Apply(resampleArguments);

// ---- the editor's preview cycle at 1920 x 1080 -----------------------------------

struct WorkFrame {
    // The folder and its bitmap are deleted when the WorkFrame is destroyed.
    QTemporaryDir dir;
    // This works only because dir is declared before path, so dir already exists when filePath
    // runs.
    QString path = dir.filePath(QStringLiteral("0.bmp"));
    WorkFrame() { ImageFile::save(scene(1920, 1080), path, 72); }
};

const QString& workFrame()
{
    // Constructed on the first call, which writes the bitmap. Later calls only return its path.
    static WorkFrame frame;
    return frame.path;
}

EditOperation pageOperation(int page)
{
    // Every page's settings are filled in, so whichever page the index selects has values to work
    // with.
    EditOperation operation;
    operation.page = static_cast<EditOperation::Page>(page);
    operation.width = 1280;
    operation.height = 720;
    operation.filter = 5;
    // The crop fits inside the 1920 x 1080 frame: 100 + 1280 = 1380 and 100 + 720 = 820.
    operation.cropRect = QRect(100, 100, 1280, 720);
    operation.rotation = EditOperation::Rotation::Custom;
    operation.angle = 30;
    operation.smooth = true;
    operation.flip = EditOperation::Flip::Horizontal;
    operation.equalize = operation.negative = true;
    operation.amount = 30;
    operation.first = 20;
    operation.second = -10;
    operation.third = 10;
    return operation;
}

void BM_EditorPreview(benchmark::State& state)
{
    static const char* const kPages[] = {"Resize", "Crop", "Rotate 30 smooth", "Flip", "Color",
                                         "Contrast", "Brightness", "RGB", "HSV", "HSL"};
    const EditOperation operation = pageOperation(int(state.range(0)));
    // The view is allocated once. Each iteration repaints all of it.
    QImage view(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        // The bitmap is loaded on every iteration because the preview cycle being measured
        // includes the load.
        const QImage result = applyEditOperation(ImageFile::load(workFrame()), operation, Qt::gray);
        // The painter lives for one iteration, so painting ends before the next load.
        QPainter painter(&view);
        painter.fillRect(view.rect(), Qt::gray);
        painter.drawImage(0, 0, result);
    }
    state.SetLabel(kPages[state.range(0)]);
}
// Registers pages 0 to 9, one per kPages label.
BENCHMARK(BM_EditorPreview)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

void BM_LoadWorkFrame(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageFile::load(workFrame()));
}
BENCHMARK(BM_LoadWorkFrame)->Unit(benchmark::kMillisecond);

void BM_SaveWorkFrame(benchmark::State& state)
{
    // The picture is built before the loop, and every save overwrites the same file.
    const QImage picture = scene(1920, 1080);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("1.bmp"));
    for (auto _ : state)
        ImageFile::save(picture, path, 72);
}
BENCHMARK(BM_SaveWorkFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
