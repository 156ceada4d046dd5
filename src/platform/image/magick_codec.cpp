#include "platform/image/magick_codec.h"

#include "platform/error.h"
#include "platform/image/image_limits.h"

#include <Magick++.h>
#include <magick/policy.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string_view>

namespace MagickCodec {

namespace {

// Only these coders may run; the library refuses every other one (and every
// external delegate program) even if a file claims to be of its format.
constexpr const char* kPolicy = R"(<policymap>
  <policy domain="delegate" rights="none" pattern="*"/>
  <policy domain="path" rights="none" pattern="@*"/>
  <policy domain="coder" rights="none" pattern="*"/>
  <policy domain="coder" rights="read|write"
    pattern="{BMP,BMP2,BMP3,DIB,RLE,JPEG,JPG,GIF,TIFF,TIF,FAX,G3,PCX,DCX,PNG,PNG24,PNG32,ICO,ICON,CUR,WMF,TGA,ICB,VDA,VST,PNM,PPM,PGM,PBM,WBMP,JP2,J2K,JPC,J2C,PSD}"/>
</policymap>)";

void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
        MagickCore::SetMagickSecurityPolicy(kPolicy, exception);
        MagickCore::DestroyExceptionInfo(exception);
        // Our own budget fits within the stock policy; a stricter local
        // policy keeps its lower values (the library only lowers limits), and
        // encode() checks against those before building a picture.
        Magick::ResourceLimits::width(ImageLimits::kMaxWorkSide);
        Magick::ResourceLimits::height(ImageLimits::kMaxWorkSide);
        Magick::ResourceLimits::memory(MagickCore::MagickSizeType(256) << 20);
        Magick::ResourceLimits::map(MagickCore::MagickSizeType(512) << 20);
        Magick::ResourceLimits::disk(MagickCore::MagickSizeType(1) << 30);
        Magick::ResourceLimits::listLength(64);
    });
}

KelvaraError failure(const QString& path, const std::exception& error)
{
    QString reason = QString::fromLocal8Bit(error.what());
    // Magick++ prefixes its texts with the program name ("kelvara: ...").
    const int colon = reason.indexOf(QLatin1String(": "));
    if (colon > 0 && colon < 40 && !reason.left(colon).contains(u' '))
        reason = reason.mid(colon + 2);
    // ... and ends them with the blob's name and its own source position
    // ("`' @ error/bmp.c/ReadBMPImage/870"), which mean nothing to a user.
    const int where = reason.indexOf(QLatin1String(" `"));
    if (where > 0)
        reason.truncate(where);
    return KelvaraError(path + QStringLiteral(": ") + reason);
}

// The library's live limits, which a local policy may set below our budget.
// Building a picture beyond its width or height aborts the process inside
// the library instead of throwing, so this check comes before any picture.
void checkEncodable(const QImage& picture, const char* coder, const QString& path)
{
    const qint64 width = picture.width(), height = picture.height();
    const auto maxWidth = qint64(Magick::ResourceLimits::width());
    const auto maxHeight = qint64(Magick::ResourceLimits::height());
    // Two 16-bit RGBA copies (8 bytes a pixel) in memory or mapped memory.
    const auto room = qint64(Magick::ResourceLimits::memory() + Magick::ResourceLimits::map());
    const qint64 maxPixels = std::min(qint64(Magick::ResourceLimits::area()) / 2, room / 16);
    if (width <= maxWidth && height <= maxHeight && width * height <= maxPixels)
        return;
    throw KelvaraError(QStringLiteral("%1: picture size %2x%3 is too large to save as %4 (at most %5x%6 and %7 megapixels)")
                           .arg(path).arg(width).arg(height).arg(QString::fromLatin1(coder))
                           .arg(maxWidth).arg(maxHeight).arg(maxPixels >> 20));
}

void prepare(Magick::Image& image, const char* coder)
{
    image.quiet(false);
    image.magick(coder);
    image.subImage(0);
    image.subRange(1);
}

// Runs a read step, accepting harmless warnings (unknown tags, colour
// profiles) but not a damaged or truncated picture.
template <typename Step>
void readStep(Magick::Image& image, const QString& path, Step step)
{
    try {
        step();
    } catch (const Magick::WarningCorruptImage& error) {
        throw failure(path, error);
    } catch (const Magick::Warning&) {
        // The library's size limits end a read without saying why.
        if (!image.isValid())
            throw KelvaraError(path + QStringLiteral(": the picture is damaged or too large to read"));
    } catch (const Magick::Exception& error) {
        throw failure(path, error);
    }
}

int dotsPerMeter(double resolution, MagickCore::ResolutionType units)
{
    if (resolution <= 0 || !std::isfinite(resolution))
        return 0;
    if (units == MagickCore::PixelsPerInchResolution)
        return int(std::lround(resolution / 0.0254));
    if (units == MagickCore::PixelsPerCentimeterResolution)
        return int(std::lround(resolution * 100));
    return 0; // an aspect ratio only, no size
}

QImage toQImage(Magick::Image& image, const QString& path)
{
    const int width = int(image.columns()), height = int(image.rows());
    ImageLimits::check(width, height, path);
    if (image.colorSpace() == MagickCore::CMYKColorspace)
        image.colorSpace(MagickCore::sRGBColorspace);
    const bool hasAlpha = image.matte();
    QImage picture(width, height, QImage::Format_ARGB32);
    if (picture.isNull())
        throw KelvaraError(path + QStringLiteral(": not enough memory for the picture"));
    // Format_ARGB32 rows are exactly width * 4 bytes: one block export.
    image.write(0, 0, width, height, "BGRA", MagickCore::CharPixel, picture.bits());
    const int xDots = dotsPerMeter(image.xResolution(), image.resolutionUnits());
    const int yDots = dotsPerMeter(image.yResolution(), image.resolutionUnits());
    QImage result = hasAlpha ? picture : picture.convertToFormat(QImage::Format_RGB888);
    if (xDots > 0 && yDots > 0) {
        result.setDotsPerMeterX(xDots);
        result.setDotsPerMeterY(yDots);
    }
    return result;
}

void applyOptions(Magick::Image& image, const std::string& coder, const ImageSaveOptions& options)
{
    if (coder == "JPEG") {
        image.quality(size_t(std::clamp(options.jpegQuality, 1, 100)));
        image.interlaceType(options.jpegProgressive ? MagickCore::PlaneInterlace : MagickCore::NoInterlace);
    } else if (coder == "PNG") {
        // Tens digit: zlib level; units digit 5: adaptive row filtering.
        image.quality(size_t(std::clamp(options.pngCompression, 0, 9) * 10 + 5));
    } else if (coder == "TIFF") {
        static constexpr MagickCore::CompressionType kinds[] = {
            MagickCore::NoCompression, MagickCore::LZWCompression, MagickCore::ZipCompression,
            MagickCore::RLECompression, MagickCore::JPEGCompression};
        image.compressType(kinds[int(options.tiffCompression)]);
        if (options.tiffCompression == TiffCompression::Jpeg)
            image.quality(size_t(std::clamp(options.jpegQuality, 1, 100)));
    } else if (coder == "JP2" || coder == "J2K") {
        image.quality(size_t(std::clamp(options.jpeg2000Quality, 1, 100)));
    } else if (coder == "TGA") {
        image.compressType(options.tgaRle ? MagickCore::RLECompression : MagickCore::NoCompression);
    } else if (coder == "PGM") {
        image.type(MagickCore::GrayscaleType);
    } else if (coder == "PBM" || coder == "WBMP") {
        image.type(MagickCore::BilevelType);
    }
}

} // namespace

namespace {

// The first picture of bytes, decoded in full.
QImage decodeWhole(const QByteArray& bytes, const char* coder, const QString& path)
{
    const Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
    Magick::Image full;
    prepare(full, coder);
    readStep(full, path, [&] { full.read(blob); });
    return toQImage(full, path);
}

// ImageMagick 6.9's PNM reader leaks a buffer on every header-only read;
// for PNM the resource limits set above stop oversized pictures instead.
bool pingable(const char* coder) { return std::string_view(coder) != "PNM"; }

QSize ping(const QByteArray& bytes, const char* coder, const QString& path)
{
    const Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
    Magick::Image image;
    prepare(image, coder);
    readStep(image, path, [&] { image.ping(blob); });
    ImageLimits::check(qint64(image.columns()), qint64(image.rows()), path);
    return QSize(int(image.columns()), int(image.rows()));
}

} // namespace

QImage decode(const QByteArray& bytes, const char* coder, const QString& path)
{
    initialise();
    if (bytes.isEmpty())
        throw KelvaraError(path + QStringLiteral(": the file is empty"));
    // The header alone first: refuse oversized pictures before decoding them.
    if (pingable(coder))
        ping(bytes, coder, path);
    return decodeWhole(bytes, coder, path);
}

QSize size(const QByteArray& bytes, const char* coder, const QString& path)
{
    initialise();
    if (bytes.isEmpty())
        throw KelvaraError(path + QStringLiteral(": the file is empty"));
    return pingable(coder) ? ping(bytes, coder, path) : decodeWhole(bytes, coder, path).size();
}

QByteArray encode(const QImage& picture, const char* coder, int dpi, const ImageSaveOptions& options,
                  const QString& path)
{
    initialise();
    checkEncodable(picture, coder, path);
    try {
        QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
        // Magick++ reads the rows packed ("P" skips the pad byte); a picture
        // with wider rows (a camera's, padded for the scaler) is packed first.
        if (pixels.bytesPerLine() != qsizetype(pixels.width()) * 4)
            pixels = pixels.copy();
        Magick::Image image(size_t(pixels.width()), size_t(pixels.height()), "BGRP", MagickCore::CharPixel,
                            pixels.constBits());
        image.quiet(true); // warnings do not spoil a written picture
        image.matte(false);
        if (dpi > 0) {
            image.resolutionUnits(MagickCore::PixelsPerInchResolution);
            image.density(Magick::Geometry(size_t(dpi), size_t(dpi)));
        }
        applyOptions(image, coder, options);
        Magick::Blob blob;
        image.write(&blob, coder);
        return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
    } catch (const Magick::Exception& error) {
        throw failure(path, error);
    }
}

} // namespace MagickCodec
