// AviWriter speed.
//
//   avi_writer_bench [benchmark options]
//       Micro-benchmarks of the per-frame work at 1280 × 720: composing the
//       work frame and packing it into DIB rows at each depth.
//   avi_writer_bench --write OUT.avi --code FOURCC|none --mode direct|temp --quality Q FRAME.bmp...
//       Writes the pictures through AviWriter as the AVI Creator does (25 fps)
//       and exits; a whole process for avi_writer_vs_ffmpeg.sh to time.
//   avi_writer_bench --read FRAME.bmp...
//       Only reads the pictures: the part of --write that is not the writer's.
// Pictures are read as the program reads them (ImageFile::load).
#include "avi/avi_writer.h"
#include "avi/work_frame.h"
#include "platform/error.h"
#include "platform/frame_memory.h"
#include "platform/image/image_file.h"
#include "platform/media/output/dib_frame.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

QImage pattern()
{
    QImage image(1280, 720, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    return image;
}

void BM_ComposeAndPack(benchmark::State& state)
{
    const QImage source = pattern();
    const AviPixelFormat format = static_cast<AviPixelFormat>(state.range(0));
    const DibLayout layout = DibLayout::make(1280, 720, format);
    std::vector<uint8_t> bits(size_t(layout.imageSize()));
    for (auto _ : state) {
        const QImage work = ComposeWorkFrame(source, 1280, 720, true);
        PackDib(work, layout, bits.data());
        benchmark::DoNotOptimize(bits.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComposeAndPack)
    ->Arg(int(AviPixelFormat::Bits1))
    ->Arg(int(AviPixelFormat::Bits4))
    ->Arg(int(AviPixelFormat::Bits8))
    ->Arg(int(AviPixelFormat::Bits24))
    ->Arg(int(AviPixelFormat::Bits32));

void BM_ComposeCentred(benchmark::State& state)
{
    const QImage source = pattern().scaled(1000, 600);
    for (auto _ : state)
        benchmark::DoNotOptimize(ComposeWorkFrame(source, 1280, 720, false));
}
BENCHMARK(BM_ComposeCentred);

QString takeOption(QStringList& args, const QString& name)
{
    const int at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size())
        return {};
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

int writeFrames(QStringList args)
{
    AviWriter writer;
    writer.filename = takeOption(args, "--write");
    const QString code = takeOption(args, "--code");
    writer.DirectWrite = takeOption(args, "--mode") != "temp";
    writer.SetQuality(takeOption(args, "--quality").toUInt());
    const QFileInfo target(writer.filename);
    writer.TempFileName = target.absolutePath() + "/~AviTemp_" + target.fileName();
    const QImage first = ImageFile::load(args.value(0));
    writer.Width = first.width();
    writer.Height = first.height();
    writer.FrameTime = 40;
    writer.SelectCompressor(code == "none" ? QString() : code);
    QElapsedTimer clock;
    clock.start();
    writer.BeginVideo();
    for (const QString& path : args)
        writer.AddFrame(ImageFile::load(path));
    writer.EndVideo();
    const qint64 adding = clock.restart();
    writer.WriteVideo();
    // On standard error, which the comparison script drops: where the time went.
    std::fprintf(stderr, "adding frames %lld ms, WriteVideo %lld ms\n", adding, clock.elapsed());
    return 0;
}

int readFrames(QStringList args)
{
    qint64 pixels = 0;
    for (const QString& path : args.mid(1))
        pixels += ImageFile::load(path).sizeInBytes();
    return pixels > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    KeepFrameBuffersInHeap();   // as the program runs
    const std::pair<const char*, int (*)(QStringList)> modes[] = {{"--read", readFrames}, {"--write", writeFrames}};
    for (const auto& [flag, run] : modes) {
        if (argc < 2 || std::strcmp(argv[1], flag) != 0)
            continue;
        QCoreApplication app(argc, argv);
        try {
            return run(app.arguments().mid(1));
        } catch (const KelvaraError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
