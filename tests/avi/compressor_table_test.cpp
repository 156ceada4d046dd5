// Every compressor the list offers for a size, rate, quality and container
// writes a file there that the ffmpeg tool decodes frame for frame without an
// error; and the compressors that cannot are left out and say why.
#include "avi/slide_show_sinks.h"
#include "platform/media/output/container_video_file.h"
#include "test_support.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

constexpr int kFrames = 2;   // a key frame and one that may depend on it

struct Target {
    int width;
    int height;
    int fps;
    const char* suffix;   // "avi", "mp4" or "mkv"
    uint32_t quality;
};

void PrintTo(const Target& t, std::ostream* out)
{
    *out << t.width << "x" << t.height << "@" << t.fps << "." << t.suffix << " q" << t.quality;
}

int32_t frameTimeOf(int fps) { return FrameTimeOf(fps); }

CompressorTarget compressorTarget(const Target& t)
{
    const QString container = ContainerFormatFor(QStringLiteral("x.") + t.suffix);
    return {DibLayout::make(t.width, t.height, AviPixelFormat::Bits24), frameTimeOf(t.fps), 1000, t.quality,
            container.isEmpty() ? QStringLiteral("avi") : container};
}

// Writes kFrames different frames through the path kelvara-cli and the AVI
// Creator use; empty or the failure.
QString writeShow(const Target& t, const QString& code, const QString& path, const QString& temp)
{
    AviWriter writer;
    writer.SetQuality(t.quality);
    std::unique_ptr<SlideShowSink> sink;
    if (IsContainerTarget(path)) {
        sink = std::make_unique<ContainerSink>(code, t.quality);
    } else {
        writer.Width = t.width;
        writer.Height = t.height;
        writer.FrameTime = frameTimeOf(t.fps);
        writer.SelectCompressor(code);
        sink = std::make_unique<AviWriterSink>(writer, true);
    }
    return test::errorOf([&] {
        sink->begin(path, temp, t.width, t.height, frameTimeOf(t.fps));
        for (int i = 0; i < kFrames; ++i)
            sink->addFrame(test::patternImage(t.width, t.height, quint32(i + 1)).convertToFormat(QImage::Format_RGB32));
        sink->finish({});
    });
}

// Decodes every file with one run of the ffmpeg tool (one run per file
// would cost more than the writing) and returns, per file, the frames it
// decoded; `complaints` gets every line the tool printed, which names the
// decoder that complained.
std::vector<int> decodedFrames(const QStringList& files, const QString& folder, QString& complaints)
{
    QStringList arguments{"-nostdin", "-v", "error"};
    for (const QString& file : files)
        arguments << "-i" << file;
    for (int i = 0; i < files.size(); ++i)
        arguments << "-map" << QStringLiteral("%1:v").arg(i) << "-f" << "framecrc" << QStringLiteral("%1/%2.crc").arg(folder).arg(i);
    const test::ToolResult result = test::runTool(QStringLiteral("ffmpeg"), arguments);
    complaints = QString::fromUtf8(result.output).trimmed();
    if (result.exitCode != 0)
        complaints += QStringLiteral(" (exit %1)").arg(result.exitCode);
    std::vector<int> frames;
    for (int i = 0; i < files.size(); ++i) {
        QFile crc(QStringLiteral("%1/%2.crc").arg(folder).arg(i));
        int count = 0;
        if (crc.open(QIODevice::ReadOnly))
            for (const QByteArray& line : crc.readAll().split('\n'))
                count += line.startsWith("0,") ? 1 : 0;
        frames.push_back(count);
    }
    return frames;
}

class CompressorTable : public ::testing::TestWithParam<Target> {};

TEST_P(CompressorTable, EveryListedCompressorWritesWhatFfmpegDecodes)
{
    const Target t = GetParam();
    const std::vector<Compressor> listed = AvailableCompressors(compressorTarget(t));
    ASSERT_FALSE(listed.empty());
    test::ScratchDir dir;
    QStringList files;
    for (const Compressor& compressor : listed) {
        const QString path = dir.file(QStringLiteral("%1.%2").arg(compressor.encoderName(), t.suffix));
        EXPECT_EQ(writeShow(t, FourCCText(compressor.fourCC), path, path + QStringLiteral(".part")).toStdString(), "")
            << compressor.entry().toStdString();
        files << path;
    }
    QString complaints;
    const std::vector<int> frames = decodedFrames(files, dir.path(), complaints);
    EXPECT_EQ(complaints.toStdString(), "");
    for (size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(frames[i], kFrames) << listed[i].entry().toStdString();
}

// Sides that are not multiples of 16 (nor of 8) and the rates of the AVI
// Creator's list; .mp4 and .mkv hold only the compressors they can.
INSTANTIATE_TEST_SUITE_P(SizesRatesContainers, CompressorTable,
                         ::testing::Values(Target{100, 100, 16, "avi", 8000}, Target{100, 100, 25, "avi", 2500},
                                           Target{362, 202, 16, "avi", 8000}, Target{424, 240, 25, "avi", 8000},
                                           Target{100, 100, 16, "mp4", 8000}, Target{362, 202, 25, "mp4", 8000},
                                           Target{100, 100, 25, "mkv", 8000}, Target{424, 240, 16, "mkv", 2500}),
                         [](const auto& info) {
                             const Target& t = info.param;
                             return std::to_string(t.width) + "x" + std::to_string(t.height) + "_" + std::to_string(t.fps)
                                  + "fps_" + t.suffix + "_q" + std::to_string(t.quality);
                         });

bool listedAs(const Target& t, const char* entry, CompressorProbeCache& cache)
{
    const QStringList entries = CompressorListEntries(compressorTarget(t), &cache);
    return entries.contains(QLatin1String(entry));
}

TEST(CompressorTableRefusals, CompressorsFollowTheSizeRateAndContainerAndSayWhyNot)
{
    CompressorProbeCache cache;
    // MPEG-1 and -2 take only their standard rates: 16 fps is 62 ms a frame in the file.
    EXPECT_TRUE(listedAs({100, 100, 25, "avi", 8000}, "mpg1 mpeg1video", cache));
    EXPECT_FALSE(listedAs({100, 100, 16, "avi", 8000}, "mpg1 mpeg1video", cache));
    EXPECT_EQ(CompressorRefusalMessage("mpg2", compressorTarget({100, 100, 16, "avi", 8000})).toStdString(),
              "mpg2 cannot write 100×100 at 16 fps: MPEG-1/2 does not support 500/31 fps");
    // AMV wants sides that are multiples of 16.
    EXPECT_TRUE(listedAs({96, 96, 16, "avi", 8000}, "AMVF amv", cache));
    EXPECT_FALSE(listedAs({100, 100, 16, "avi", 8000}, "AMVF amv", cache));
    // Ut Video and SpeedHQ store under the FourCC of the chroma they write.
    EXPECT_TRUE(listedAs({100, 100, 16, "avi", 8000}, "ULRG utvideo", cache));
    EXPECT_TRUE(listedAs({96, 96, 16, "avi", 8000}, "SHQ4 speedhq", cache));
    EXPECT_FALSE(listedAs({362, 202, 16, "avi", 8000}, "SHQ4 speedhq", cache)) << "FFmpeg decodes no SpeedHQ of that width";
    // VP8 at every quality; MJPEG in MP4.
    for (uint32_t quality : {0u, 5000u, 10000u})
        EXPECT_TRUE(listedAs({100, 100, 16, "avi", quality}, "VP80 libvpx", cache)) << quality;
    EXPECT_TRUE(listedAs({100, 100, 16, "mp4", 8000}, "MJPG mjpeg", cache));
    EXPECT_FALSE(listedAs({100, 100, 16, "mp4", 8000}, "HFYU huffyuv", cache)) << "an MP4 file cannot hold HuffYUV";
}

TEST(CompressorTableRefusals, TheCliNamesTheCauseOfARefusedCodec)
{
    test::ScratchDir dir;
    const QString slide = dir.file("s.png");
    ASSERT_TRUE(test::patternImage(64, 48).save(slide));
    const QString out = dir.file("show.avi");
    const test::ToolResult result = test::runTool(
        test::cliPath(), {"avi", slide, "--out", out, "--size", "100x100", "--codec", "mpg1", "--duration", "0.5"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output.toStdString(), ("kelvara-cli: " + out
                  + ": mpg1 cannot write 100×100 at 16 fps: MPEG-1/2 does not support 500/31 fps\n").toStdString());
    EXPECT_FALSE(QFileInfo::exists(out));

    // The list follows the rate and quality as the AVI Creator's does.
    const auto listAt = [](const char* fps) {
        return test::runTool(test::cliPath(), {"compressors", "--size", "100x100", "--fps", fps, "--quality", "Low"}).output;
    };
    EXPECT_TRUE(listAt("25").contains("\nmpg1 mpeg1video\n"));
    EXPECT_FALSE(listAt("16").contains("mpg1"));
}

} // namespace
