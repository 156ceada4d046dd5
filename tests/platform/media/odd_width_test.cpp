// Pictures of every width, not only multiples of 16: libswscale's SIMD
// converters write whole blocks past the end of a row, which once ran off the
// end of pictures 360 or 424 pixels wide. The sanitizer suite runs these.
#include "platform/media/media_decoder.h"
#include "platform/media/scaler_format.h"

#include "media_fixtures.h"
#include "test_support.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

const std::vector<QSize> kSizes{{2, 24}, {8, 24}, {24, 24}, {360, 240}, {424, 240}, {1080, 1920}};

struct PixelLayout {
    AVPixelFormat format;
    int expectedGrey; // what a flat Y = 128 (chroma neutral) becomes in RGB
};

// A flat grey frame: every luma sample 128, chroma neutral.
ffmpeg::Frame greyFrame(int width, int height, AVPixelFormat format)
{
    ffmpeg::Frame frame = ffmpeg::makeFrame();
    frame->width = width;
    frame->height = height;
    frame->format = format;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? height : AV_CEIL_RSHIFT(height, descriptor->log2_chroma_h);
        for (int y = 0; y < rows; ++y)
            memset(frame->data[plane] + ptrdiff_t(y) * frame->linesize[plane], 128, size_t(frame->linesize[plane]));
    }
    return frame;
}

// The largest distance of any channel of any pixel from `grey`.
int farthestFromGrey(const QImage& picture, int grey)
{
    int farthest = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            for (int channel : {qRed(pixel), qGreen(pixel), qBlue(pixel)})
                farthest = std::max(farthest, std::abs(channel - grey));
        }
    return farthest;
}

} // namespace

// Every decoded layout into both picture formats, at the frame's own size and
// widened as a 16:9 DVD picture is.
TEST(OddWidths, ConversionFillsEveryRowAndStaysInsideThePicture)
{
    // Limited range maps 128 to (128 - 16) * 255 / 219 = 130; full range keeps it.
    const PixelLayout layouts[]{{AV_PIX_FMT_YUV420P, 130}, {AV_PIX_FMT_YUVJ422P, 128}, {AV_PIX_FMT_YUV444P, 130}};
    for (const PixelLayout& layout : layouts)
        for (QSize stored : kSizes)
            for (QSize shown : {stored, QSize((stored.width() * 16 + 8) / 9, stored.height())})
                for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32}) {
                    const ffmpeg::Frame frame = greyFrame(stored.width(), stored.height(), layout.format);
                    ASSERT_TRUE(frame);
                    ffmpeg::ScaleContext scale;
                    const QImage picture = ScaleFrameToImage(scale, frame.get(), shown, format, SWS_BICUBIC);
                    const std::string name = std::string(av_get_pix_fmt_name(layout.format)) + " "
                        + std::to_string(stored.width()) + " -> " + std::to_string(shown.width());
                    ASSERT_EQ(picture.size(), shown) << name;
                    EXPECT_EQ(picture.format(), format) << name;
                    EXPECT_LE(farthestFromGrey(picture, layout.expectedGrey), 2) << name;
                }
}

// Files as cameras and phones write them, decoded end to end and compared
// with the ffmpeg tool's own conversion of the same frame.
TEST(OddWidths, DecodedPicturesMatchTheFfmpegTool)
{
    struct Codec {
        const char* extension;
        QStringList arguments;
    };
    const Codec codecs[]{
        {"mp4", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
        {"avi", {"-c:v", "mjpeg", "-pix_fmt", "yuvj422p", "-q:v", "2"}},
        {"mkv", {"-c:v", "libx264", "-pix_fmt", "yuv444p"}},
    };
    test::ScratchDir dir;
    for (const Codec& codec : codecs)
        for (QSize size : kSizes) {
            const QString stem = dir.file(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
            const QString video = stem + "." + codec.extension;
            const QString filter
                = QStringLiteral("testsrc2=s=%1x%2:r=5,format=yuv444p").arg(size.width()).arg(size.height());
            ASSERT_TRUE(test::runFfmpeg(QStringList{"-f", "lavfi", "-i", filter, "-frames:v", "2"} << codec.arguments
                                                                                                    << video));
            const QImage expected = fixtures::ffmpegFirstPicture(video, stem + ".rgb", size);
            ASSERT_FALSE(expected.isNull()) << video.toStdString();

            MediaDecoder decoder(video);
            EXPECT_EQ(decoder.frameSize(), size) << video.toStdString();
            ASSERT_TRUE(decoder.seek(0)) << video.toStdString();
            const QImage picture = decoder.picture();
            ASSERT_EQ(picture.size(), size) << video.toStdString();
            EXPECT_LE(fixtures::farthestApart(expected, picture), 3) << video.toStdString();
        }
}
