// The GIF import shows each frame as a browser does: placed at its offset on
// the logical screen, clipped, transparent pixels showing what was there,
// the previous frame disposed of as it asks. Hand-built files pin each rule;
// files from the ffmpeg tool (whose own decoder is the oracle) show the same
// on optimised GIFs as they are found in practice; and a GIF that needs no
// composition decodes to exactly the indices and colours giflib reads.
#include "gif/gif_import.h"
#include "gif_bytes.h"
#include "gif_readers.h"
#include "test_support.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using gif_bytes::Frame;

namespace {

const QColor kBlack(0, 0, 0), kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);

struct Pixel {
    int frame, x, y;
    QColor colour;
};

std::vector<uint8_t> rowsOf(int width, int height, const std::function<uint8_t(int x, int y)>& index)
{
    std::vector<uint8_t> indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices.push_back(index(x, y));
    return indices;
}

// A frame covering the whole 40x30 screen in one colour.
Frame full(int colour)
{
    return {0, 0, 40, 30, colour};
}

Frame withDisposal(Frame frame, int disposal)
{
    frame.disposal = disposal;
    return frame;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every frame ffmpeg decodes, as RGBA of the screen size.
std::vector<QImage> decodeRgbaWithFfmpeg(const QString& gifPath, QSize screen)
{
    std::vector<QImage> frames;
    const int rowBytes = screen.width() * 4;
    for (const QByteArray& raw : gif_test::rawFramesFromFfmpeg(gifPath, "rgba", qsizetype(rowBytes) * screen.height()))
        frames.push_back(QImage(reinterpret_cast<const uchar*>(raw.constData()), screen.width(), screen.height(),
                                rowBytes, QImage::Format_RGBA8888)
                             .copy());
    return frames;
}

// ffmpeg shows transparent pixels (the untouched screen) with alpha 0; we
// show them white, the stand-in for transparency of a file whose first
// frame is transparent.
QString differenceFromFfmpeg(const QImage& ffmpeg, const QImage& ours)
{
    if (ffmpeg.size() != ours.size())
        return QStringLiteral("size %1x%2, ffmpeg %3x%4")
            .arg(ours.width()).arg(ours.height()).arg(ffmpeg.width()).arg(ffmpeg.height());
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const QColor theirs = ffmpeg.pixelColor(x, y);
            const QColor expected = theirs.alpha() == 0 ? kWhite : QColor(theirs.rgb());
            if (ours.pixelColor(x, y) != expected)
                return QStringLiteral("(%1, %2) is %3, ffmpeg shows %4")
                    .arg(x).arg(y).arg(ours.pixelColor(x, y).name(), theirs.name(QColor::HexArgb));
        }
    }
    return {};
}

} // namespace

TEST(GifImportCompose, FramesAreComposedOnTheScreenWithOffsetsTransparencyAndDisposal)
{
    const Frame blueBox{10, 10, 20, 10, 3};
    const Frame greenDot{0, 0, 1, 1, 2};
    Frame checker{0, 0, 40, 30};
    checker.indices = rowsOf(40, 30, [](int x, int) { return uint8_t(x % 2 ? 2 : 3); });
    checker.transparent = 3;
    Frame transparentFirst = checker;
    transparentFirst.disposal = 2;
    Frame interlaced{0, 0, 3, 9};
    interlaced.indices = rowsOf(3, 9, [](int, int y) { return uint8_t(y % 3 + 1); });
    interlaced.interlaced = true;
    Frame endsEarly = full(2);
    endsEarly.indices.assign(45, 2); // one row and a few pixels, then the end code
    Frame beyondTable{0, 0, 2, 1};
    beyondTable.indices = {7, 1};
    beyondTable.codeSize = 3;

    const struct {
        const char* name;
        QByteArray data;
        QSize screen;
        size_t frames;
        std::vector<Pixel> pixels;
    } cases[] = {
        {"offsets on the file's background colour",
         gif_bytes::gif(120, 90, {{0, 0, 100, 80, 1}, {0, 20, 120, 60, 2}, {30, 0, 90, 90, 3}}), {120, 90}, 3,
         {{0, 5, 5, kRed}, {0, 110, 5, kBlack}, {0, 5, 85, kBlack}, {1, 5, 5, kRed}, {1, 5, 25, kGreen},
          {1, 110, 85, kBlack}, {2, 5, 25, kGreen}, {2, 35, 5, kBlue}, {2, 110, 85, kBlue}}},
        {"the background of a file that says another index",
         gif_bytes::gif(40, 30, {{0, 0, 20, 30, 1}}, gif_bytes::kDefaultPalette, 2), {40, 30}, 1,
         {{0, 5, 5, kRed}, {0, 30, 5, kGreen}}},
        {"none and do-not-dispose keep the frame",
         gif_bytes::gif(40, 30, {full(1), withDisposal(blueBox, 0), withDisposal(greenDot, 1), {39, 29, 1, 1, 2}}),
         {40, 30}, 4, {{1, 15, 15, kBlue}, {2, 15, 15, kBlue}, {3, 15, 15, kBlue}, {3, 0, 0, kGreen}}},
        {"restore to background clears the rectangle",
         gif_bytes::gif(40, 30, {full(1), withDisposal(blueBox, 2), greenDot}), {40, 30}, 3,
         {{1, 15, 15, kBlue}, {2, 15, 15, kBlack}, {2, 29, 19, kBlack}, {2, 30, 19, kRed}, {2, 0, 0, kGreen}}},
        {"restore to previous brings back what was under it",
         gif_bytes::gif(40, 30, {full(1), withDisposal(greenDot, 1), withDisposal(blueBox, 3), {39, 29, 1, 1, 2}}),
         {40, 30}, 4, {{2, 15, 15, kBlue}, {3, 15, 15, kRed}, {3, 0, 0, kGreen}, {3, 39, 29, kGreen}}},
        {"disposal 4 is read as restore to previous",
         gif_bytes::gif(40, 30, {full(1), withDisposal(blueBox, 4), greenDot}), {40, 30}, 3, {{2, 15, 15, kRed}}},
        {"restore to previous on the first frame gives the background",
         gif_bytes::gif(40, 30, {withDisposal(blueBox, 3), greenDot}), {40, 30}, 2,
         {{0, 15, 15, kBlue}, {1, 15, 15, kBlack}}},
        {"transparent pixels show the frame before",
         gif_bytes::gif(40, 30, {full(1), checker}), {40, 30}, 2,
         {{1, 0, 0, kRed}, {1, 1, 0, kGreen}, {1, 38, 29, kRed}, {1, 39, 29, kGreen}}},
        {"a transparent first frame lies on white, and clears to it",
         gif_bytes::gif(40, 30, {transparentFirst, {0, 0, 2, 1, 1}}), {40, 30}, 2,
         {{0, 0, 0, kWhite}, {0, 1, 0, kGreen}, {1, 0, 0, kRed}, {1, 3, 0, kWhite}, {1, 3, 1, kWhite}}},
        {"a frame partly off the screen is clipped",
         gif_bytes::gif(40, 30, {full(1), {35, 25, 10, 10, 2}}), {40, 30}, 2,
         {{1, 34, 24, kRed}, {1, 35, 25, kGreen}, {1, 39, 29, kGreen}}},
        {"a frame wholly off the screen changes nothing",
         gif_bytes::gif(40, 30, {full(1), {50, 40, 5, 5, 2}}), {40, 30}, 2, {{1, 39, 29, kRed}}},
        {"a screen of 0x0 takes the first frame's size",
         gif_bytes::gif(0, 0, {{0, 0, 30, 20, 1}, {25, 15, 10, 10, 2}}), {30, 20}, 2,
         {{0, 29, 19, kRed}, {1, 24, 14, kRed}, {1, 29, 19, kGreen}}},
        {"a screen too small for the first frame grows to hold it",
         gif_bytes::gif(20, 10, {{5, 5, 30, 20, 1}}), {35, 25}, 1, {{0, 0, 0, kBlack}, {0, 34, 24, kRed}}},
        {"interlaced rows land where they belong",
         gif_bytes::gif(3, 9, {interlaced}), {3, 9}, 1,
         {{0, 2, 0, kRed}, {0, 2, 1, kGreen}, {0, 2, 2, kBlue}, {0, 0, 4, kGreen}, {0, 1, 8, kBlue}}},
        {"data that ends early leaves the rest as it was",
         gif_bytes::gif(40, 30, {full(1), endsEarly}), {40, 30}, 2,
         {{1, 39, 0, kGreen}, {1, 4, 1, kGreen}, {1, 5, 1, kRed}, {1, 0, 29, kRed}}},
        {"an index beyond the colour table reads as grey",
         gif_bytes::gif(2, 1, {beyondTable}), {2, 1}, 1, {{0, 0, 0, QColor(7, 7, 7)}, {0, 1, 0, kRed}}},
    };
    for (const auto& c : cases) {
        const GifReadResult result = ReadGifFrames(c.data, QStringLiteral("composed.gif"));
        EXPECT_EQ(result.error, QString()) << c.name;
        ASSERT_EQ(result.frames.size(), c.frames) << c.name;
        for (const GifImportFrame& frame : result.frames)
            EXPECT_EQ(frame.picture.size(), c.screen) << c.name;
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(result.frames[size_t(p.frame)].picture.pixelColor(p.x, p.y), p.colour)
                << c.name << ": frame " << p.frame << " at (" << p.x << ", " << p.y << ")";
    }
}

// Browsers take LZW minimum code sizes up to 11 (codes up to 12 bits), as in
// the public test suite's max-codes.gif: a 16-colour table, code size 11, and
// a dictionary that fills to code 4095 and is kept without a clear code.
TEST(GifImportCompose, CodeSizesUpTo11DecodeAsFfmpegDecodesThem)
{
    test::ScratchDir dir;
    std::vector<QColor> palette;
    for (int i = 0; i < 16; ++i)
        palette.push_back(QColor(i * 17, 255 - i * 13, (i * 71) % 256));
    QRandomGenerator random(29);
    const int width = 161, height = 97;
    const std::vector<uint8_t> indices = rowsOf(width, height, [&](int x, int y) {
        return uint8_t((x / 7 + y / 5 + random.bounded(3)) % 16);
    });
    for (const int codeSize : {4, 9, 10, 11}) {
        Frame frame{0, 0, width, height};
        frame.indices = indices;
        frame.codeSize = codeSize;
        frame.packed = true;
        const QString path = dir.file(QStringLiteral("codes%1.gif").arg(codeSize));
        const QByteArray data = gif_bytes::gif(width, height, {frame}, palette);
        writeFile(path, data);
        // The dictionary does fill up: more codes than free table entries, one clear.
        const gif_test::LzwStream stream = gif_test::readLzw(data, data.indexOf(char(0x2C)) + 10);
        EXPECT_GT(int(stream.codes.size()), 4096 - (1 << codeSize)) << codeSize;
        const GifReadResult ours = ReadGifFile(path);
        EXPECT_EQ(ours.error, QString()) << codeSize;
        ASSERT_EQ(ours.frames.size(), 1u) << codeSize;
        const std::vector<QImage> ffmpeg = decodeRgbaWithFfmpeg(path, {width, height});
        ASSERT_EQ(ffmpeg.size(), 1u) << codeSize;
        EXPECT_EQ(differenceFromFfmpeg(ffmpeg[0], ours.frames[0].picture), QString()) << codeSize;
        EXPECT_EQ(ours.frames[0].picture.pixelColor(100, 50), palette[indices[50 * width + 100]]) << codeSize;
    }
}

TEST(GifImportCompose, OptimisedGifsFromFfmpegLookAsFfmpegShowsThem)
{
    test::ScratchDir dir;
    const struct {
        const char* name;
        QStringList arguments;
    } cases[] = {
        // Later frames are sub-rectangles with a transparent index over the earlier picture.
        {"differences", {"-f", "lavfi", "-i", "testsrc2=s=161x97:r=5:d=1,format=rgb24", "-gifflags", "+transdiff+offsetting"}},
        // Transparent stripes that move: an offset first frame with its own
        // colour table, and every frame cleared to the background after it.
        {"moving transparency",
         {"-f", "lavfi", "-i",
          "testsrc2=s=161x97:r=5:d=1,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':"
          "a='if(lt(mod(X+N*7,40),20),0,255)',split[a][b];[a]palettegen=reserve_transparent=1[p];"
          "[b][p]paletteuse=alpha_threshold=128",
          "-gifflags", "+transdiff+offsetting"}},
    };
    for (const auto& c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.name) + QStringLiteral(".gif"));
        ASSERT_TRUE(test::runFfmpeg(QStringList(c.arguments) << path)) << c.name;
        const GifReadResult ours = ReadGifFile(path);
        EXPECT_EQ(ours.error, QString()) << c.name;
        ASSERT_FALSE(ours.frames.empty()) << c.name;
        const std::vector<QImage> ffmpeg = decodeRgbaWithFfmpeg(path, ours.frames[0].picture.size());
        ASSERT_EQ(ffmpeg.size(), ours.frames.size()) << c.name;
        for (size_t k = 0; k < ffmpeg.size(); ++k)
            EXPECT_EQ(differenceFromFfmpeg(ffmpeg[k], ours.frames[k].picture), QString()) << c.name << " frame " << k;
    }
}

// A GIF whose frames fill the screen and have no transparent pixels decodes
// to exactly what giflib reads: every pixel its index's colour.
TEST(GifImportCompose, FullSizeOpaqueFramesAreTheDecodedPixelsUnchanged)
{
    test::ScratchDir dir;
    const QString fromFfmpeg = dir.file(QStringLiteral("opaque.gif"));
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=161x97:r=5:d=1,format=rgb24", "-gifflags",
                                 "-transdiff-offsetting", fromFfmpeg}));
    QFile file(fromFfmpeg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Frame interlaced{0, 0, 37, 23};
    interlaced.indices = rowsOf(37, 23, [](int x, int y) { return uint8_t((x + 2 * y) % 4); });
    interlaced.interlaced = true;
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"ffmpeg without optimisation", file.readAll()},
        {"interlaced", gif_bytes::gif(37, 23, {interlaced, {0, 0, 37, 23, 2}})},
    };
    for (const auto& c : cases) {
        const std::optional<gif_test::DecodedGif> reference = gif_test::decodeWithGiflib(c.data);
        ASSERT_TRUE(reference) << c.name;
        // The global colour table, which the frames here use unless they bring their own.
        const uint8_t flags = uint8_t(c.data[10]);
        ASSERT_TRUE(flags & 0x80) << c.name;
        std::vector<GifRgb> global;
        for (int i = 0; i < (2 << (flags & 7)); ++i)
            global.push_back({uint8_t(c.data[13 + 3 * i]), uint8_t(c.data[14 + 3 * i]), uint8_t(c.data[15 + 3 * i])});
        const GifReadResult ours = ReadGifFrames(c.data, QString::fromLatin1(c.name));
        EXPECT_EQ(ours.error, QString()) << c.name;
        ASSERT_EQ(ours.frames.size(), reference->frames.size()) << c.name;
        for (size_t k = 0; k < ours.frames.size(); ++k) {
            const gif_test::DecodedFrame& expected = reference->frames[k];
            const std::vector<GifRgb>& colours = expected.colors.empty() ? global : expected.colors;
            ASSERT_EQ(QSize(expected.width, expected.height), QSize(reference->width, reference->height)) << c.name;
            const QImage& picture = ours.frames[k].picture;
            ASSERT_EQ(picture.size(), QSize(expected.width, expected.height)) << c.name;
            QByteArray rows, wanted;
            for (int y = 0; y < picture.height(); ++y)
                rows.append(reinterpret_cast<const char*>(picture.constScanLine(y)), qsizetype(picture.width()) * 3);
            for (const uint8_t index : expected.indices)
                wanted.append(char(colours[index].red)).append(char(colours[index].green)).append(char(colours[index].blue));
            EXPECT_TRUE(rows == wanted) << c.name << " frame " << k;
        }
    }
}
