// Pictures as players show them: turned upright by the file's display
// matrix, and with square pixels.
#include "platform/media/display_geometry.h"
#include "platform/media/media_decoder.h"

#include "media_fixtures.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/display.h>
}

namespace {

struct MatrixCase {
    const char* name;
    double clockwise; // what av_display_rotation_set takes
    bool flipLeftRight;
    bool flipUpDown;
    DisplayOrientation expected;
};

// The pixel a picture turned and mirrored by `orientation` shows at (x, y),
// worked out corner by corner rather than through QImage.
QPoint sourceOf(QPoint shown, QSize source, DisplayOrientation orientation)
{
    const QSize turned = OrientedSize(source, orientation);
    int x = orientation.mirrored ? turned.width() - 1 - shown.x() : shown.x();
    int y = shown.y();
    for (int turn = 0; turn < orientation.clockwiseTurns; ++turn) {
        // One clockwise turn sends (x, y) of a picture h high to (h - 1 - y, x);
        // undo the turns one at a time.
        const int sideHigh = (orientation.clockwiseTurns - turn) % 2 == 1 ? source.height() : source.width();
        const int before = x;
        x = y;
        y = sideHigh - 1 - before;
    }
    return {x, y};
}

QImage decodedFirstPicture(const QString& path)
{
    MediaDecoder decoder(path);
    return decoder.seek(0) ? decoder.picture() : QImage();
}

// The mean distance of all channels: scaling in one step or two differs
// a little at sharp edges.
double meanApart(const QImage& a, const QImage& b)
{
    int64_t sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return double(sum) / (3.0 * a.width() * a.height());
}

} // namespace

TEST(DisplayGeometry, MatricesTurnAndMirrorAsPlayersDo)
{
    const MatrixCase cases[]{
        {"none", 0, false, false, {0, false}},
        {"phone portrait (rotate=90)", 90, false, false, {1, false}},
        {"upside down", 180, false, false, {2, false}},
        {"rotate=270", -90, false, false, {3, false}},
        {"mirrored left to right", 0, true, false, {0, true}},
        {"mirrored top to bottom", 0, false, true, {2, true}},
        {"rotate=90 and mirrored", 90, true, false, {1, true}},
        {"rotate=270 and mirrored", -90, true, false, {3, true}},
        {"not a right angle", 30, false, false, {0, false}},
    };
    for (const MatrixCase& c : cases) {
        int32_t matrix[9];
        av_display_rotation_set(matrix, c.clockwise);
        av_display_matrix_flip(matrix, c.flipLeftRight, c.flipUpDown);
        EXPECT_EQ(OrientationOfDisplayMatrix(matrix), c.expected) << c.name;
    }
    EXPECT_EQ(OrientationOfDisplayMatrix(nullptr), DisplayOrientation{});
    const int32_t degenerate[9]{};
    EXPECT_EQ(OrientationOfDisplayMatrix(degenerate), DisplayOrientation{});
}

TEST(DisplayGeometry, OrientedPicturesMovePixelsExactly)
{
    const QImage source = test::patternImage(5, 3).convertToFormat(QImage::Format_RGB888);
    for (int turns = 0; turns < 4; ++turns)
        for (bool mirrored : {false, true}) {
            const DisplayOrientation orientation{turns, mirrored};
            const QImage shown = Oriented(source, orientation);
            ASSERT_EQ(shown.size(), OrientedSize(source.size(), orientation));
            EXPECT_EQ(shown.format(), QImage::Format_RGB888);
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    ASSERT_EQ(shown.pixel(x, y), source.pixel(sourceOf({x, y}, source.size(), orientation)))
                        << turns << " turns, mirrored " << mirrored << " at " << x << "," << y;
        }
}

TEST(DisplayGeometry, SquarePixelsKeepTheHeightAndRoundTheWidth)
{
    struct Case {
        QSize stored;
        AVRational sampleAspect;
        QSize shown;
    };
    const Case cases[]{
        {{720, 480}, {32, 27}, {853, 480}},  // NTSC 16:9
        {{720, 480}, {8, 9}, {640, 480}},    // NTSC 4:3
        {{720, 576}, {64, 45}, {1024, 576}}, // PAL 16:9
        {{720, 576}, {16, 15}, {768, 576}},  // PAL 4:3
        {{352, 240}, {10, 11}, {320, 240}},  // 320.0 exactly
        {{3, 2}, {1, 2}, {2, 2}},            // 1.5 rounds up
        {{640, 480}, {1, 1}, {640, 480}},
        {{640, 480}, {0, 1}, {640, 480}},    // unknown
        {{640, 480}, {-4, 3}, {640, 480}},   // nonsense
        {{8000, 8000}, {4, 1}, {8000, 8000}}, // would be too large
        {{2, 2}, {1, 8}, {2, 2}},            // would be empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(SquarePixelSize(c.stored, c.sampleAspect, kMaxFramePixels), c.shown)
            << c.stored.width() << "x" << c.stored.height() << " " << c.sampleAspect.num << ":"
            << c.sampleAspect.den;
}

// Phone video: landscape pictures and a rotation tag, shown upright exactly
// as the ffmpeg tool turns them.
TEST(DisplayGeometry, RotatedFilesAreShownUpright)
{
    test::ScratchDir dir;
    const QString plain = dir.file("plain.mp4");
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x240:r=5", "-frames:v", "2", "-c:v",
                                 "libx264", "-pix_fmt", "yuv444p", plain}));
    for (int rotate : {90, 180, 270}) {
        const QString tagged = dir.file(QStringLiteral("rotate%1.mp4").arg(rotate));
        ASSERT_TRUE(test::runFfmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0",
                                     QStringLiteral("rotate=%1").arg(rotate), tagged}));
        const QSize upright = rotate == 180 ? QSize(320, 240) : QSize(240, 320);
        EXPECT_EQ(MediaDecoder(tagged).frameSize(), upright) << rotate;
        const QImage ours = decodedFirstPicture(tagged);
        const QImage theirs = fixtures::ffmpegFirstPicture(tagged, dir.file("rotated.rgb"), upright);
        ASSERT_EQ(ours.size(), upright) << rotate;
        ASSERT_EQ(theirs.size(), upright) << rotate;
        EXPECT_LE(fixtures::farthestApart(ours, theirs), 3) << rotate;
    }
}

// MPEG-2 flagged 16:9 or 4:3 on 720x480 pictures: shown at the display
// aspect, as the ffmpeg tool scales it to square pixels.
TEST(DisplayGeometry, NonSquarePixelsAreMadeSquare)
{
    test::ScratchDir dir;
    for (const auto& [aspect, shown] : {std::pair{"16:9", QSize(853, 480)}, {"4:3", QSize(640, 480)}}) {
        const QString video = dir.file(QStringLiteral("flagged.mpg"));
        QFile::remove(video);
        ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=720x480:r=25", "-frames:v", "2", "-c:v",
                                     "mpeg2video", "-q:v", "2", "-aspect", aspect, video}));
        EXPECT_EQ(MediaDecoder(video).frameSize(), shown) << aspect;
        const QImage ours = decodedFirstPicture(video);
        const QImage theirs = fixtures::ffmpegFirstPicture(
            video, dir.file("square.rgb"), shown,
            QStringLiteral("scale=%1:%2:flags=bicubic").arg(shown.width()).arg(shown.height()));
        ASSERT_EQ(ours.size(), shown) << aspect;
        ASSERT_EQ(theirs.size(), shown) << aspect;
        EXPECT_LE(meanApart(ours, theirs), 2.0) << aspect;
    }
}
