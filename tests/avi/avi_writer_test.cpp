// AviWriter end to end: every file is read back with ffprobe/ffmpeg.
#include "avi/avi_writer.h"
#include "avi_writer_probe.h"
#include "platform/error.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using avitest::decodeFrames;
using avitest::keyFrameFlags;
using avitest::probeStream;
using avitest::readRawHeader;

// Any depth other than 1, 4, 8 or 32, including 24, maps to Bits24.
AviPixelFormat formatOfBits(int bits)
{
    switch (bits) {
    case 1: return AviPixelFormat::Bits1;
    case 4: return AviPixelFormat::Bits4;
    case 8: return AviPixelFormat::Bits8;
    case 32: return AviPixelFormat::Bits32;
    default: return AviPixelFormat::Bits24;
    }
}

// A picture in 3 × 3 blocks of colours the pixel format holds exactly.
QImage exactImage(int width, int height, int bits, quint32 seed)
{
    // Above 8 bits every colour is held exactly, so the pattern is used as it is; at 8 bits or
    // fewer, colours are drawn from the DIB colour table so that decoded pixels can be compared
    // one for one.
    if (bits > 8)
        return test::patternImage(width, height, seed).convertToFormat(QImage::Format_RGB32);
    const QVector<QRgb>& table = DibColorTable(bits);
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    // Blocks at the right and bottom edges are cut short when the size is not a multiple of 3; 48
    // × 30 gives exactly 16 × 10 blocks.
    for (int y = 0; y < height; y += 3)
        for (int x = 0; x < width; x += 3) {
            const QRgb color = table[random.bounded(table.size())];
            for (int dy = 0; dy < 3 && y + dy < height; ++dy)
                for (int dx = 0; dx < 3 && x + dx < width; ++dx)
                    image.setPixel(x + dx, y + dy, color);
        }
    return image;
}

// Runs the whole order of calls; the out-of-order test shows that any other order raises.
void writeAll(AviWriter& writer, const std::vector<QImage>& frames)
{
    writer.BeginVideo();
    for (const QImage& frame : frames)
        writer.AddFrame(frame);
    writer.EndVideo();
    writer.WriteVideo();
}

// Files in a folder apart from the ones named.
QStringList strayFiles(const QString& folder, const QStringList& expected = {})
{
    // Every occurrence of each expected name is removed, so whatever remains is unexpected.
    QStringList stray = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : expected)
        stray.removeAll(name);
    return stray;
}

class AviWriterTest : public ::testing::Test {
protected:
    // FrameTime 40 with the default time units is written as scale 40 and rate 1000, that is 25
    // frames a second, which the depth test checks as r_frame_rate "25/1".
    AviWriterTest()
    {
        writer.Width = 48;
        writer.Height = 30;
        writer.FrameTime = 40;
        writer.filename = dir.file("out.avi");
        // The temporary file lies in the scratch folder, so strayFiles sees it if it is left
        // behind.
        writer.TempFileName = dir.file("~AviTemp_out.avi");
    }

    test::ScratchDir dir;
    AviWriter writer;
};

// --- Uncompressed DIB frames at every depth, in both modes ---

struct RawCase {
    int bits;
    bool direct;
    const char* pixelFormat;   // as ffprobe names the decoded stream
};

// Gives readable parameter names in gtest's failure messages.
void PrintTo(const RawCase& c, std::ostream* out) { *out << c.bits << " bits " << (c.direct ? "direct" : "temp"); }

class RawDepths : public AviWriterTest, public ::testing::WithParamInterface<RawCase> {};

TEST_P(RawDepths, FramesReadBackExactlyWithTheirHeaderAndColourTable)
{
    const RawCase c = GetParam();
    writer.SetPixelFormat(formatOfBits(c.bits));
    writer.DirectWrite = c.direct;
    // Quality is set on the field directly here, and the stream header must carry it unchanged as
    // 7500.
    writer.Quality = 7500;
    std::vector<QImage> frames;
    for (quint32 seed = 1; seed <= 3; ++seed)
        frames.push_back(exactImage(writer.Width, writer.Height, c.bits, seed));
    // The program's loaded pictures come as R,G,B bytes; they take another packing path.
    frames[1] = frames[1].convertToFormat(QImage::Format_RGB888);
    writeAll(writer, frames);

    const QJsonObject stream = probeStream(writer.filename);
    EXPECT_EQ(stream.value("codec_name").toString(), "rawvideo");
    EXPECT_EQ(stream.value("pix_fmt").toString(), c.pixelFormat);
    EXPECT_EQ(stream.value("width").toInt(), 48);
    EXPECT_EQ(stream.value("height").toInt(), 30);
    EXPECT_EQ(stream.value("nb_read_packets").toString(), "3");
    EXPECT_EQ(stream.value("r_frame_rate").toString(), "25/1");

    const avitest::RawHeader header = readRawHeader(writer.filename);
    ASSERT_TRUE(header.found);
    // Uncompressed streams carry four zero bytes as their handler and as biCompression.
    EXPECT_EQ(header.handler, QByteArray(4, '\0'));
    EXPECT_EQ(header.scale, 40u);
    EXPECT_EQ(header.rate, 1000u);
    EXPECT_EQ(header.quality, 7500u);
    // A positive biHeight marks rows stored bottom-up.
    EXPECT_EQ(header.biHeight, 30) << "rows are stored bottom-up";
    EXPECT_EQ(header.biBitCount, c.bits);
    EXPECT_EQ(header.biCompression, QByteArray(4, '\0'));
    if (c.bits <= 8) {
        // A palette depth stores its full table, for example 16 entries at 4 bits; the alpha byte
        // is masked off before the tables are compared.
        EXPECT_EQ(header.biClrUsed, 1u << c.bits);
        std::vector<quint32> expected;
        for (QRgb color : DibColorTable(c.bits))
            expected.push_back(color & 0xffffff);
        EXPECT_EQ(header.colorTable, expected);
    }

    const std::vector<QImage> decoded = decodeFrames(writer.filename, 48, 30);
    // ASSERT stops the test before the loop indexes past a short decode.
    ASSERT_EQ(decoded.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(test::imageDifference(frames[i], decoded[i]), "") << "frame " << i;
    EXPECT_EQ(strayFiles(dir.path(), {"out.avi"}), QStringList{}) << "temporary files are removed";
}

// Each depth runs in both direct and temporary mode; every palette depth decodes as pal8.
INSTANTIATE_TEST_SUITE_P(AllDepths, RawDepths,
                         ::testing::Values(RawCase{1, true, "pal8"}, RawCase{4, true, "pal8"},
                                           RawCase{8, true, "pal8"}, RawCase{24, true, "bgr24"},
                                           RawCase{32, true, "bgra"}, RawCase{1, false, "pal8"},
                                           RawCase{4, false, "pal8"}, RawCase{8, false, "pal8"},
                                           RawCase{24, false, "bgr24"}, RawCase{32, false, "bgra"}),
                         [](const auto& info) {
                             return std::to_string(info.param.bits) + "bits" + (info.param.direct ? "Direct" : "Temp");
                         });

// 24-bit rows are packed a word per pixel; the last pixel of a row must not
// spill into the row padding or the next row, whatever the width.
TEST_F(AviWriterTest, NarrowFramesOfBothPictureFormatsReadBackExactly)
{
    // At 24 bits these widths give rows of 3, 6, 9 and 15 bytes, padded to 4, 8, 12 and 16, so
    // every amount of padding from 1 to 3 bytes is crossed.
    for (const int width : {1, 2, 3, 5}) {
        writer.Width = width;
        writer.Height = 4;
        const QImage picture = test::patternImage(width, 4, quint32(width)).convertToFormat(QImage::Format_RGB32);
        writeAll(writer, {picture, picture.convertToFormat(QImage::Format_RGB888)});
        const std::vector<QImage> decoded = decodeFrames(writer.filename, width, 4);
        ASSERT_EQ(decoded.size(), 2u) << "width " << width;
        for (const QImage& frame : decoded)
            EXPECT_EQ(test::imageDifference(picture, frame), "") << "width " << width;
    }
}

// A rejected format raises and leaves the earlier choice of Bits8 in place.
TEST(AviWriterPixelFormat, OnlyWritableDepthsAreAccepted)
{
    AviWriter writer;
    writer.SetPixelFormat(AviPixelFormat::Bits8);
    for (AviPixelFormat format : {AviPixelFormat::Device, AviPixelFormat::Bits15, AviPixelFormat::Bits16,
                                  AviPixelFormat::Custom}) {
        EXPECT_EQ(test::errorOf([&] { writer.SetPixelFormat(format); }), "Pixelformat not supported");
        EXPECT_EQ(writer.PixelFormat(), AviPixelFormat::Bits8);
    }
}

// --- Compressors ---

struct CodecCase {
    const char* code;
    bool direct;
    bool lossless;
};

void PrintTo(const CodecCase& c, std::ostream* out) { *out << c.code << (c.direct ? " direct" : " temp"); }

class Compressed : public AviWriterTest, public ::testing::WithParamInterface<CodecCase> {};

TEST_P(Compressed, FileCarriesTheCompressorAndItsFrames)
{
    const CodecCase c = GetParam();
    writer.Width = 64;
    writer.Height = 48;
    // A line of ListCompressors begins with the code and a space, so "HFYU " does not also match a
    // longer code.
    if (!writer.ListCompressors().join('\n').contains(QString(c.code) + ' '))
        GTEST_SKIP() << c.code << " is not available here";
    writer.SelectCompressor(c.code);
    writer.DirectWrite = c.direct;
    // The quality set here is checked as 9000 in the stream header.
    writer.SetQuality(9000);
    std::vector<QImage> frames;
    for (quint32 seed = 1; seed <= 5; ++seed)
        frames.push_back(exactImage(64, 48, 24, seed));
    // Loaded pictures come as R,G,B bytes; encoders that take B,G,R,X get them without a DIB.
    frames[2] = frames[2].convertToFormat(QImage::Format_RGB888);
    writeAll(writer, frames);

    const QJsonObject stream = probeStream(writer.filename);
    EXPECT_EQ(stream.value("codec_tag_string").toString(), c.code);
    EXPECT_EQ(stream.value("nb_read_packets").toString(), "5");
    const avitest::RawHeader header = readRawHeader(writer.filename);
    EXPECT_EQ(header.handler, QByteArray(c.code));
    EXPECT_EQ(header.biCompression, QByteArray(c.code));
    EXPECT_EQ(header.scale, 40u);
    EXPECT_EQ(header.rate, 1000u);
    EXPECT_EQ(header.quality, 9000u);

    const std::vector<QImage> decoded = decodeFrames(writer.filename, 64, 48);
    ASSERT_EQ(decoded.size(), frames.size());
    // For lossy codecs only the frame count is checked; pixels are compared only when the codec is
    // lossless.
    for (size_t i = 0; c.lossless && i < frames.size(); ++i)
        EXPECT_EQ(test::imageDifference(frames[i], decoded[i]), "") << "frame " << i;
    EXPECT_EQ(strayFiles(dir.path(), {"out.avi"}), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Encoders, Compressed,
                         ::testing::Values(CodecCase{"HFYU", true, true}, CodecCase{"HFYU", false, true},
                                           CodecCase{"FFV1", true, true}, CodecCase{"FFV1", false, true},
                                           CodecCase{"MPNG", false, true}, CodecCase{"ZLIB", true, true},
                                           CodecCase{"MJPG", true, false}, CodecCase{"FMP4", false, false},
                                           CodecCase{"H264", true, false}),
                         [](const auto& info) {
                             return std::string(info.param.code) + (info.param.direct ? "Direct" : "Temp");
                         });

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A picture handed over again unchanged is neither converted nor, for
// encoders that compress each frame alone (PNG, MJPEG), compressed again; one
// changed in place between two frames must be. Each frame shows what the
// picture held when it was added, and the file is the one that copies of the
// pictures give.
TEST_F(AviWriterTest, APictureAddedAgainShowsItsContentAtThatTime)
{
    // Frames 1, 3 and 4 repeat an unchanged picture; frames 2 and 7 follow changes made in place;
    // frame 6 returns to the picture after another one.
    const struct {
        const char* code;
        bool lossless;
    } cases[] = {{"FFV1", true}, {"HFYU", true}, {"MPNG", true}, {"MJPG", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        writer.SelectCompressor(c.code);
        QImage picture = exactImage(48, 30, 24, 3);
        const QImage other = exactImage(48, 30, 24, 4);
        std::vector<QImage> shown;
        writer.BeginVideo();
        const auto add = [&](const QImage& frame) {
            writer.AddFrame(frame);
            // The copy keeps what the picture holds now, since it is changed later in the test.
            shown.push_back(frame.copy());
        };
        add(picture);
        add(picture);
        picture.setPixel(5, 5, 0xff123456);   // written in place, as a transition step does
        add(picture);
        add(picture);
        add(picture);
        add(other);
        add(picture);
        picture.fill(0xff00ff00);
        add(picture);
        writer.EndVideo();
        writer.WriteVideo();
        const QByteArray repeated = fileContent(writer.filename);

        const std::vector<QImage> decoded = decodeFrames(writer.filename, 48, 30);
        ASSERT_EQ(decoded.size(), shown.size());
        for (size_t i = 0; c.lossless && i < shown.size(); ++i)
            EXPECT_EQ(test::imageDifference(shown[i], decoded[i]), "") << "frame " << i;
        // Copies give each frame a picture of its own, so the byte comparison shows that reusing
        // an unchanged picture writes the same file.
        writeAll(writer, shown);   // every frame a picture of its own
        EXPECT_TRUE(fileContent(writer.filename) == repeated) << "the files differ";
    }
}

// 32-bit pictures go to some encoders without being packed into a 24-bit DIB
// first; the file must be the one the DIB gives, byte for byte. (YUV 4:2:0
// encoders such as MPEG-4 are among those that keep the DIB: their direct
// conversion rounds differently.)
TEST_F(AviWriterTest, PicturesTakenWithoutADibGiveTheSameFile)
{
    const QImage pattern = test::patternImage(48, 30, 11).convertToFormat(QImage::Format_RGB32);
    for (const char* code : {"MJPG", "FMP4", "HFYU", "FFV1"}) {
        SCOPED_TRACE(code);
        writer.SelectCompressor(code);
        QByteArray files[2];
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
            // files[0] holds the RGB32 run and files[1] the RGB888 run, through the bool index.
            writeAll(writer, {pattern.convertToFormat(format), exactImage(48, 30, 24, 5).convertToFormat(format)});
            files[format == QImage::Format_RGB888] = fileContent(writer.filename);
        }
        // Two empty reads would compare equal, so the first file must hold something.
        EXPECT_FALSE(files[0].isEmpty());
        EXPECT_TRUE(files[0] == files[1]) << "the two files differ";
    }
}

// Lossless compressors at other depths, covering both the conversion to the
// encoder's format and the straight copy when the encoder takes the DIB's own
// format (PNG takes palette frames, FFV1 takes BGR0).
class LosslessDepths : public AviWriterTest, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

TEST_P(LosslessDepths, DecodedFramesEqualTheFramesAdded)
{
    const auto [code, bits] = GetParam();
    writer.SetPixelFormat(formatOfBits(bits));
    writer.SelectCompressor(code);
    writer.DirectWrite = false;
    const std::vector<QImage> frames{exactImage(48, 30, bits, 7), exactImage(48, 30, bits, 8)};
    writeAll(writer, frames);
    const std::vector<QImage> decoded = decodeFrames(writer.filename, 48, 30);
    ASSERT_EQ(decoded.size(), 2u);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(test::imageDifference(frames[i], decoded[i]), "") << "frame " << i;
}

// HFYU at 4 and 1 bits converts to the encoder's format; MPNG at 8 and FFV1 at 32 cover the
// straight copy.
INSTANTIATE_TEST_SUITE_P(Compressors, LosslessDepths,
                         ::testing::Values(std::pair{"HFYU", 4}, std::pair{"HFYU", 1}, std::pair{"MPNG", 8},
                                           std::pair{"FFV1", 32}, std::pair{"ZLIB", 32}),
                         [](const auto& info) {
                             return std::string(info.param.first) + std::to_string(info.param.second) + "bits";
                         });

TEST_F(AviWriterTest, HigherQualityGivesLargerFiles)
{
    writer.Width = 96;
    writer.Height = 64;
    std::vector<QImage> frames;
    for (quint32 seed = 1; seed <= 3; ++seed)
        frames.push_back(test::patternImage(96, 64, seed));
    // A missing codec is passed over with continue, so the others are still tested.
    for (const char* code : {"FMP4", "MJPG", "H264"}) {
        if (!writer.ListCompressors().join('\n').contains(QString(code) + ' '))
            continue;
        writer.SelectCompressor(code);
        qint64 previous = 0;
        // Each size must exceed the one before; previous starts at 0, so the first size need only
        // be positive.
        for (uint32_t quality : {0u, 5000u, 10000u}) {
            writer.SetQuality(quality);
            writeAll(writer, frames);
            const qint64 size = QFileInfo(writer.filename).size();
            EXPECT_GT(size, previous) << code << " at quality " << quality;
            previous = size;
        }
    }
}

struct KeyFrameCase {
    int frameTime;
    int frames;
    QString expected;
    int timeUnits = 1000;   // K for a key frame
};

void PrintTo(const KeyFrameCase& c, std::ostream* out) { *out << "FrameTime " << c.frameTime << "/" << c.timeUnits; }

class KeyFrames : public AviWriterTest, public ::testing::WithParamInterface<KeyFrameCase> {};

TEST_P(KeyFrames, OneKeyFrameASecond)
{
    const KeyFrameCase c = GetParam();
    writer.FrameTime = c.frameTime;
    writer.TimeUnits = c.timeUnits;
    writer.SelectCompressor("FMP4");
    writer.DirectWrite = false;
    // Slowly moving content, so the encoder has no reason for extra key frames.
    std::vector<QImage> frames;
    // A single white pixel moves one step along row 10 per frame, wrapping at i % 48.
    const QImage base = test::patternImage(48, 30, 3).convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < c.frames; ++i) {
        QImage frame = base.copy();
        frame.setPixel(i % 48, 10, qRgb(255, 255, 255));
        frames.push_back(frame);
    }
    writeAll(writer, frames);
    EXPECT_EQ(keyFrameFlags(writer.filename), c.expected);
    const avitest::RawHeader header = readRawHeader(writer.filename);
    EXPECT_EQ(header.scale, quint32(c.frameTime));
    EXPECT_EQ(header.rate, quint32(c.timeUnits));
}

// Marks frame 0 and every interval-th frame after it; keyEvery(25, 60) puts K at 0, 25 and 50.
QString keyEvery(int interval, int frames)
{
    QString flags;
    for (int i = 0; i < frames; ++i)
        flags += i % interval == 0 ? 'K' : '_';
    return flags;
}

// 40 ms gives 25 frames a second and a key frame every 25; 33 ms expects every 30; at 2500 ms a
// second is shorter than a frame, so every frame is a key frame.
INSTANTIATE_TEST_SUITE_P(FrameTimes, KeyFrames,
                         ::testing::Values(KeyFrameCase{40, 60, keyEvery(25, 60)},
                                           KeyFrameCase{33, 65, keyEvery(30, 65)},
                                           KeyFrameCase{2500, 3, "KKK"},
                                           // A whole frame rate exactly: 30 frames a second, not 1000/33.
                                           KeyFrameCase{1, 65, keyEvery(30, 65), 30}),
                         [](const auto& info) {
                             return "FrameTime" + std::to_string(info.param.frameTime) + "Per"
                                 + std::to_string(info.param.timeUnits);
                         });

TEST_F(AviWriterTest, SelectCompressorTakesFourCharactersAndRejectsUnknownCodes)
{
    // Only the first four characters are kept as the code.
    writer.SelectCompressor("HFYU huffyuv");
    EXPECT_EQ(writer.CompressorCode, "HFYU");
    writer.SelectCompressor("");
    EXPECT_EQ(writer.CompressorCode, "");
    writer.SelectCompressor("HFYU");
    // A failed choice raises and also clears the compressor chosen before it.
    EXPECT_EQ(test::errorOf([&] { writer.SelectCompressor("QQQQ"); }), "No compressor for QQQQ available");
    EXPECT_EQ(writer.CompressorCode, "") << "a failed choice leaves no compressor";
}

TEST_F(AviWriterTest, AnotherFourCCOfTheSameCodecIsWrittenAsGiven)
{
    writer.Width = 64;
    writer.Height = 48;
    // An XVID stream decodes as mpeg4, but its handler keeps the code as given.
    writer.SelectCompressor("XVID");
    writeAll(writer, {exactImage(64, 48, 24, 1)});
    EXPECT_EQ(probeStream(writer.filename).value("codec_name").toString(), "mpeg4");
    EXPECT_EQ(readRawHeader(writer.filename).handler, "XVID");
}

TEST_F(AviWriterTest, NoCompressionInTemporaryModeWritesTheRawStream)
{
    // Choosing "" after HFYU must clear the compressor, so the temporary pass writes raw frames.
    writer.SelectCompressor("HFYU");
    writer.SelectCompressor("");
    writer.DirectWrite = false;
    writeAll(writer, {exactImage(48, 30, 24, 1)});
    EXPECT_EQ(probeStream(writer.filename).value("codec_name").toString(), "rawvideo");
    EXPECT_EQ(readRawHeader(writer.filename).handler, QByteArray(4, '\0'));
}

TEST_F(AviWriterTest, RememberedSettingsReachTheEncoder)
{
    writer.SelectCompressor("FMP4");
    // An option no encoder knows makes encoder creation fail; the error surfaces at the first
    // AddFrame, not at BeginVideo, which shows the stored setting reached the encoder.
    writer.SetCompressorSettings("FMP4", {{"no_such_option_anywhere", "1"}});
    EXPECT_EQ(writer.CompressorSettingsFor("FMP4").value("no_such_option_anywhere"), "1");
    writer.BeginVideo();
    EXPECT_EQ(test::errorOf([&] { writer.AddFrame(exactImage(48, 30, 24, 1)); }), "Failed to create compressed stream");
}

// --- Placement of the picture ---

TEST_F(AviWriterTest, UnstretchedPicturesAreCentredOnBlackAndCut)
{
    // The small picture is centred at ((200 − 100) / 2, (150 − 50) / 2) = (50, 50) on black; the
    // large one is placed at (−50, 0), so its columns 50 to 249 show.
    writer.Width = 200;
    writer.Height = 150;
    writer.Stretch = false;
    const QImage small = exactImage(100, 50, 24, 1);
    const QImage large = exactImage(300, 150, 24, 2);
    writeAll(writer, {small, large});
    const std::vector<QImage> decoded = decodeFrames(writer.filename, 200, 150);
    ASSERT_EQ(decoded.size(), 2u);

    QImage expectSmall(200, 150, QImage::Format_RGB32);
    expectSmall.fill(Qt::black);
    QPainter(&expectSmall).drawImage(50, 50, small);
    EXPECT_EQ(test::imageDifference(expectSmall, decoded[0]), "");
    EXPECT_EQ(test::imageDifference(large.copy(50, 0, 200, 150), decoded[1]), "") << "placed at (-50, 0)";
}

TEST_F(AviWriterTest, StretchedPicturesFillTheFrame)
{
    writer.Width = 40;
    writer.Height = 20;
    // Scaling 4 × 2 to 40 × 20 is ten times each way, so (39, 19) falls in the blue source pixel
    // (3, 1) and (29, 9) in the red pixel (2, 0).
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setPixel(3, 1, qRgb(0, 0, 255));
    writeAll(writer, {picture});
    const std::vector<QImage> decoded = decodeFrames(writer.filename, 40, 20);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(decoded[0].pixel(39, 19), qRgb(0, 0, 255));
    EXPECT_EQ(decoded[0].pixel(29, 9), qRgb(255, 0, 0));
}

// --- Progress and abort ---

using Reports = std::vector<std::pair<int64_t, int64_t>>;   // (done, total) per report

TEST_F(AviWriterTest, ProgressAfterEveryTwentiethFrame)
{
    Reports reports;
    // Returning true lets the writing go on.
    writer.OnProgress = [&](int64_t done, int64_t total) {
        reports.emplace_back(done, total);
        return true;
    };
    writeAll(writer, std::vector<QImage>(45, exactImage(48, 30, 24, 1)));
    // 45 frames give reports after frames 20 and 40 only, with 0 as the total.
    EXPECT_EQ(reports, (Reports{{20, 0}, {40, 0}})) << "the total is unknown while frames come";
    EXPECT_EQ(probeStream(writer.filename).value("nb_read_packets").toString(), "45");
}

TEST_F(AviWriterTest, CompressionPassReportsPercentProgress)
{
    writer.DirectWrite = false;
    writer.SelectCompressor("HFYU");
    Reports reports;
    writer.OnProgress = [&](int64_t done, int64_t total) {
        reports.emplace_back(done, total);
        return true;
    };
    writeAll(writer, std::vector<QImage>(4, exactImage(48, 30, 24, 1)));
    // The compression pass reports after each frame, with the frame count as its total.
    EXPECT_EQ(reports, (Reports{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

TEST_F(AviWriterTest, AbortWhileAddingLeavesNoFileAndNoError)
{
    for (bool direct : {true, false}) {
        writer.DirectWrite = direct;
        // Returning false at the 20th frame aborts; later AddFrame calls are ignored, so
        // FrameCount stays 20.
        writer.OnProgress = [](int64_t done, int64_t) { return done != 20; };
        writer.BeginVideo();
        for (int i = 0; i < 30; ++i)
            writer.AddFrame(exactImage(48, 30, 24, 1));
        EXPECT_EQ(writer.FrameCount(), 20) << "frames after the abort are ignored";
        writer.EndVideo();
        // After an abort, WriteVideo raises nothing and writes nothing.
        EXPECT_EQ(test::errorOf([&] { writer.WriteVideo(); }), "");
        EXPECT_EQ(strayFiles(dir.path()), QStringList{}) << "direct " << direct;
    }
}

TEST_F(AviWriterTest, AbortDuringTheCompressionPassLeavesNoFile)
{
    writer.DirectWrite = false;
    writer.SelectCompressor("HFYU");
    int calls = 0;
    // The third report returns false, and no report follows it.
    writer.OnProgress = [&](int64_t, int64_t) { return ++calls != 3; };
    writeAll(writer, std::vector<QImage>(10, exactImage(48, 30, 24, 1)));
    EXPECT_EQ(calls, 3) << "the pass stops at the abort";
    EXPECT_EQ(strayFiles(dir.path()), QStringList{});
}

// Without a compressor the temporary file is moved into place when it is on
// the same file system and copied frame by frame when it is not; either way
// the pass ends at the full frame count and an abort there leaves no file.
// The compression pass gives back the space of the frames it has read; the
// frames of many blocks each must still reach the encoder whole.
TEST_F(AviWriterTest, CompressionPassReadsEveryFrameWhole)
{
    // Larger frames span more blocks of the temporary file than 48 × 30 would.
    writer.Width = 160;
    writer.Height = 120;
    writer.SelectCompressor("HFYU");
    writer.DirectWrite = false;
    std::vector<QImage> frames;
    for (int seed = 0; seed < 5; ++seed)
        frames.push_back(exactImage(160, 120, 24, 20 + seed));
    writeAll(writer, frames);
    const std::vector<QImage> decoded = decodeFrames(writer.filename, 160, 120);
    ASSERT_EQ(decoded.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(test::imageDifference(frames[i], decoded[i]), "") << "frame " << i;
    EXPECT_FALSE(QFile::exists(writer.TempFileName));
}

TEST_F(AviWriterTest, UncompressedTemporaryFileIsMovedOrCopiedIntoPlace)
{
    writer.DirectWrite = false;
    const std::vector<QImage> frames{exactImage(48, 30, 24, 3), exactImage(48, 30, 24, 4)};
    QStringList temporaryFolders{dir.path()};
    // Differing st_dev values mean /dev/shm is on another file system, and only then is it added,
    // so that the temporary file has to be copied rather than moved.
    struct stat here {}, shm {};
    if (stat("/dev/shm", &shm) == 0 && stat(QFile::encodeName(dir.path()).constData(), &here) == 0
        && shm.st_dev != here.st_dev)
        temporaryFolders << "/dev/shm";
    for (const QString& folder : temporaryFolders) {
        // The process id keeps names in the shared /dev/shm apart between runs.
        writer.TempFileName = folder + "/~AviTemp_kelvara_test_" + QString::number(getpid()) + ".avi";
        int64_t lastProgress = 0;
        writer.OnProgress = [&](int64_t frames, int64_t) {
            lastProgress = frames;
            return true;
        };
        writeAll(writer, frames);
        // Both moving and copying must end with progress at the full frame count of 2.
        EXPECT_EQ(lastProgress, 2) << folder.toStdString();
        const std::vector<QImage> decoded = decodeFrames(writer.filename, 48, 30);
        ASSERT_EQ(decoded.size(), 2u) << folder.toStdString();
        EXPECT_EQ(test::imageDifference(frames[1], decoded[1]), "") << folder.toStdString();
        EXPECT_FALSE(QFile::exists(writer.TempFileName)) << folder.toStdString();

        QFile::remove(writer.filename);
        // Aborting at the first report must still leave neither the output file nor the temporary
        // file.
        writer.OnProgress = [](int64_t, int64_t) { return false; };
        writeAll(writer, frames);
        EXPECT_EQ(strayFiles(dir.path()), QStringList{}) << folder.toStdString();
        EXPECT_FALSE(QFile::exists(writer.TempFileName)) << folder.toStdString();
    }
}

// --- Order of operations ---

TEST_F(AviWriterTest, OperationsOutOfOrderRaiseAndLeaveNothingOpen)
{
    // AddFrame before BeginVideo raises.
    EXPECT_EQ(test::errorOf([&] { writer.AddFrame(exactImage(48, 30, 24, 1)); }), "Video must be initialized.");
    writer.BeginVideo();
    writer.AddFrame(exactImage(48, 30, 24, 1));
    // WriteVideo before EndVideo raises and closes the file, leaving no file behind; the following
    // AddFrame raises again because the writer is no longer initialized.
    EXPECT_EQ(test::errorOf([&] { writer.WriteVideo(); }), "Video must be finalized");
    EXPECT_EQ(strayFiles(dir.path()), QStringList{});
    EXPECT_EQ(test::errorOf([&] { writer.AddFrame(exactImage(48, 30, 24, 1)); }), "Video must be initialized.");

    writeAll(writer, {exactImage(48, 30, 24, 2)});
    // After these failures the full order of calls must still write a correct file.
    EXPECT_EQ(probeStream(writer.filename).value("nb_read_packets").toString(), "1") << "ready for the next file";
}

TEST_F(AviWriterTest, AFileWithoutFramesIsStillAValidAvi)
{
    writeAll(writer, {});
    const QJsonObject stream = probeStream(writer.filename);
    EXPECT_EQ(stream.value("width").toInt(), 48);
    // The -1 default makes a missing duration_ts fail instead of reading as 0.
    EXPECT_EQ(stream.value("duration_ts").toInt(-1), 0);
    EXPECT_EQ(keyFrameFlags(writer.filename), "");
}

TEST_F(AviWriterTest, ImpossibleFrameSizesAndTimesRaise)
{
    // A width of 0 is only rejected when the first frame is added.
    writer.Width = 0;
    writer.BeginVideo();
    EXPECT_EQ(test::errorOf([&] { writer.AddFrame(exactImage(8, 8, 24, 1)); }),
              "Failed to retrieve bitmap header and pixels. Err: 22");
    writer.Width = 48;
    // A FrameTime of 0 is rejected at BeginVideo.
    writer.FrameTime = 0;
    EXPECT_EQ(test::errorOf([&] { writer.BeginVideo(); }), "Failed to create AVI video stream");
    writer.FrameTime = 40;
    writer.BeginVideo();
    writer.AddFrame(QImage());
    writer.EndVideo();
    writer.WriteVideo();
    const std::vector<QImage> decoded = decodeFrames(writer.filename, 48, 30);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].pixel(10, 10), qRgb(0, 0, 0)) << "an empty picture gives a black frame";
}

// --- Replacing files and failing writes ---

TEST_F(AviWriterTest, AnExistingFileIsReplacedOnlyWhenTheNewOneIsComplete)
{
    QFile old(writer.filename);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    writer.BeginVideo();
    writer.AddFrame(exactImage(48, 30, 24, 1));
    // "old content" is 11 bytes; the old file keeps that size until WriteVideo.
    EXPECT_EQ(QFileInfo(writer.filename).size(), 11) << "the old file stays while frames are added";
    writer.EndVideo();
    writer.WriteVideo();
    EXPECT_EQ(probeStream(writer.filename).value("nb_read_packets").toString(), "1");
}

TEST_F(AviWriterTest, TargetsThatCannotBeDeletedGiveTheirMessages)
{
    // A folder with contents sits where the target file should be, so it cannot be deleted; direct
    // mode fails at BeginVideo, while temporary mode fails only at WriteVideo, with its own
    // message, and still removes the temporary file.
    ASSERT_TRUE(QDir().mkpath(writer.filename + "/inside"));
    EXPECT_EQ(test::errorOf([&] { writer.BeginVideo(); }),
              "Could not delete " + writer.filename
                  + " file might be in use. Try to close the folder if it's open in Explorer");

    writer.DirectWrite = false;
    writer.BeginVideo();
    writer.AddFrame(exactImage(48, 30, 24, 1));
    writer.EndVideo();
    EXPECT_EQ(test::errorOf([&] { writer.WriteVideo(); }),
              "File out.avi could not be deleted. It could be in use by another application.");
    EXPECT_FALSE(QFile::exists(writer.TempFileName));
}

} // namespace
