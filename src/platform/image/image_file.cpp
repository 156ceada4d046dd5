/*
 * Chooses a reader or writer from two tables keyed by the path's lower-cased extension, and puts
 * load, pictureSize and save over the codec backends. Loading first requires an existing, regular,
 * non-empty file and reads it whole, refusing anything over 1 GiB. It then sends JPEG to JpegCodec
 * with the job's reduction and cut, bitmaps to BmpCodec with Magick's BMP coder behind it, and
 * everything else to MagickCodec. Saving checks the work limits, encodes, adds the JP2 resolution,
 * and passes the bytes to ReplacingFile.
 */
#include "platform/image/image_file.h"

#include "platform/error.h"
#include "platform/image/bmp_codec.h"
#include "platform/image/document_writers.h"
#include "platform/image/image_limits.h"
#include "platform/image/jpeg_codec.h"
#include "platform/image/jp2_resolution.h"
#include "platform/image/magick_codec.h"
#include "platform/replacing_file.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

namespace ImageFile {

namespace {

// Files larger than this are refused before being read into memory.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

enum class Reader {
    Bitmap,      // own 24-bit path, other variants through Magick's BMP coder
    Jpeg,        // libjpeg, which can reduce while decoding
    Magick,      // Magick++ with the coder named in the table
    TiffOrFax,   // TIFF when the file starts like one, raw Group 3 fax otherwise
    Unreadable,  // listed by the open dialogs, but no decoder on this system
};

// For Unreadable entries, coder holds the message that readableFormat raises.
struct LoadFormat {
    const char* extension;
    Reader reader;
    const char* coder; // Magick coder, or the reason a format cannot be read
};

constexpr const char* kNoEmf = "Enhanced Windows Metafiles (EMF) cannot be read on this system";
constexpr const char* kNoRaw = "camera RAW pictures cannot be read on this system (no RAW decoder is installed)";

// Each extension appears only once. For TiffOrFax entries, coder names the fax coder used when the
// file does not start like a TIFF.
constexpr LoadFormat kLoadFormats[] = {
    {"bmp", Reader::Bitmap, "BMP"},   {"dib", Reader::Bitmap, "BMP"},   {"rle", Reader::Bitmap, "BMP"},
    {"jpg", Reader::Jpeg, "JPEG"},    {"jpeg", Reader::Jpeg, "JPEG"},   {"jpe", Reader::Jpeg, "JPEG"},
    {"gif", Reader::Magick, "GIF"},   {"png", Reader::Magick, "PNG"},   {"pcx", Reader::Magick, "PCX"},
    {"dcx", Reader::Magick, "DCX"},   {"psd", Reader::Magick, "PSD"},   {"ico", Reader::Magick, "ICO"},
    {"cur", Reader::Magick, "CUR"},   {"wmf", Reader::Magick, "WMF"},   {"wbmp", Reader::Magick, "WBMP"},
    {"tif", Reader::TiffOrFax, "FAX"}, {"tiff", Reader::TiffOrFax, "FAX"}, {"fax", Reader::TiffOrFax, "FAX"},
    {"g3n", Reader::TiffOrFax, "G3"}, {"g3f", Reader::TiffOrFax, "G3"},
    {"tga", Reader::Magick, "TGA"},   {"targa", Reader::Magick, "TGA"}, {"vda", Reader::Magick, "TGA"},
    {"icb", Reader::Magick, "TGA"},   {"vst", Reader::Magick, "TGA"},   {"pix", Reader::Magick, "TGA"},
    {"pxm", Reader::Magick, "PNM"},   {"ppm", Reader::Magick, "PNM"},   {"pgm", Reader::Magick, "PNM"},
    {"pbm", Reader::Magick, "PNM"},   {"jp2", Reader::Magick, "JP2"},   {"j2k", Reader::Magick, "J2K"},
    {"jpc", Reader::Magick, "J2K"},   {"j2c", Reader::Magick, "J2K"},   {"emf", Reader::Unreadable, kNoEmf},
    {"crw", Reader::Unreadable, kNoRaw}, {"cr2", Reader::Unreadable, kNoRaw}, {"nef", Reader::Unreadable, kNoRaw},
    {"raw", Reader::Unreadable, kNoRaw}, {"pef", Reader::Unreadable, kNoRaw}, {"raf", Reader::Unreadable, kNoRaw},
    {"x3f", Reader::Unreadable, kNoRaw}, {"bay", Reader::Unreadable, kNoRaw}, {"orf", Reader::Unreadable, kNoRaw},
    {"srf", Reader::Unreadable, kNoRaw}, {"mrw", Reader::Unreadable, kNoRaw}, {"dcr", Reader::Unreadable, kNoRaw},
};

enum class Writer { Bitmap, Magick, Pdf, PostScript };

struct SaveFormat {
    const char* extension;
    Writer writer;
    const char* coder;
};

// The thirteen formats of the save dialog, the capture window's ten, and the
// long spellings of the same formats.
constexpr SaveFormat kSaveFormats[] = {
    {"bmp", Writer::Bitmap, "BMP"},   {"jpg", Writer::Magick, "JPEG"}, {"jpeg", Writer::Magick, "JPEG"},
    {"jpe", Writer::Magick, "JPEG"},  {"tif", Writer::Magick, "TIFF"}, {"tiff", Writer::Magick, "TIFF"},
    {"pcx", Writer::Magick, "PCX"},   {"png", Writer::Magick, "PNG"},  {"psd", Writer::Magick, "PSD"},
    {"tga", Writer::Magick, "TGA"},   {"pxm", Writer::Magick, "PPM"},  {"ppm", Writer::Magick, "PPM"},
    {"pgm", Writer::Magick, "PGM"},   {"pbm", Writer::Magick, "PBM"},  {"jp2", Writer::Magick, "JP2"},
    {"j2k", Writer::Magick, "J2K"},   {"gif", Writer::Magick, "GIF"},  {"wbmp", Writer::Magick, "WBMP"},
    {"ps", Writer::PostScript, "PS"}, {"pdf", Writer::Pdf, "PDF"},
};

// suffix is the text after the last dot, so "scan.old.BMP" gives "bmp". A name without a dot gives
// an empty string, which matches no entry.
QString extensionOf(const QString& path) { return QFileInfo(path).suffix().toLower(); }

// A linear search that returns the first entry whose extension equals the path's, or nullptr.
template <typename Format, size_t N>
const Format* find(const Format (&table)[N], const QString& path)
{
    const QString extension = extensionOf(path);
    for (const Format& format : table)
        if (extension == QLatin1String(format.extension))
            return &format;
    return nullptr;
}

KelvaraError failure(const QString& path, const QString& reason) { return KelvaraError(path + QStringLiteral(": ") + reason); }

// A TIFF file starts with "II*\0" (little-endian) or "MM\0*" (big-endian).
bool looksLikeTiff(const QByteArray& bytes) { return bytes.startsWith("II*\0") || bytes.startsWith("MM\0*"); }

QByteArray readBytes(QFile& file, const QString& path)
{
    // The reported size is checked before reading, so an oversized file is refused without
    // allocating its contents.
    if (file.size() > kMaxFileBytes)
        throw failure(path, QStringLiteral("the file is too large"));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw failure(path, file.errorString());
    return bytes;
}

QImage loadBitmap(QFile& file, const QString& path)
{
    // Read, not mapped: a mapped file that another program shortens while it
    // is decoded would end the process, and one read is as fast here.
    const QByteArray bytes = readBytes(file, path);
    // BmpCodec returns nullopt for variants it does not handle, and those go to Magick's BMP coder
    // with the same bytes. A damaged fast-path bitmap raises inside decode and gets no fallback.
    if (std::optional<QImage> picture
        = BmpCodec::decode(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), path))
        return *picture;
    return MagickCodec::decode(bytes, "BMP", path);
}

// The format of path's extension, when pictures of it can be read.
const LoadFormat& readableFormat(const QString& path)
{
    // An unknown extension and a listed but undecodable one raise different messages.
    const LoadFormat* format = find(kLoadFormats, path);
    if (!format)
        throw failure(path, QStringLiteral("pictures of this type cannot be read"));
    if (format->reader == Reader::Unreadable)
        throw failure(path, QString::fromUtf8(format->coder));
    return *format;
}

// Opens path for reading: a regular, non-empty file.
void openForReading(QFile& file, const QString& path)
{
    // The checks run in this order so the message names the first problem: missing, a directory,
    // not a regular file, cannot be opened, empty.
    if (!file.exists())
        throw failure(path, QStringLiteral("the file does not exist"));
    if (QFileInfo(path).isDir())
        throw failure(path, QString::fromLocal8Bit(std::strerror(EISDIR)));
    RequireRegularFile(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failure(path, file.errorString());
    if (file.size() == 0)
        throw failure(path, QStringLiteral("the file is empty"));
}

// The coder of a TIFF-or-fax extension follows the file's first bytes.
const char* magickCoder(const LoadFormat& format, const QByteArray& bytes)
{
    // For example, a ".tif" file starting with "II*\0" decodes as TIFF, while one without that
    // start is taken as fax with the FAX coder. ".g3n" and ".g3f" files use G3 in the same way.
    return format.reader == Reader::TiffOrFax && looksLikeTiff(bytes) ? "TIFF" : format.coder;
}

// The whole picture through our bitmap codec or Magick++.
QImage loadWhole(const LoadFormat& format, QFile& file, const QString& path)
{
    if (format.reader == Reader::Bitmap)
        return loadBitmap(file, path);
    const QByteArray bytes = readBytes(file, path);
    QImage picture = MagickCodec::decode(bytes, magickCoder(format, bytes), path);
    // Only the .jp2 extension has its resolution read from the bytes; .j2k, .jpc and .j2c files
    // get none here.
    if (extensionOf(path) == QLatin1String("jp2"))
        Jp2Resolution::apply(bytes, picture);
    return picture;
}

QImage cutTo(const QImage& picture, QSize topLeft)
{
    // No cut happens when topLeft is empty or the picture already fits. For example, 4000x3000
    // with topLeft 1000x5000 gives a 1000x3000 copy from (0, 0), since boundedTo takes the smaller
    // of each side.
    if (topLeft.isEmpty() || (picture.width() <= topLeft.width() && picture.height() <= topLeft.height()))
        return picture;
    return picture.copy(QRect(QPoint(0, 0), picture.size().boundedTo(topLeft)));
}

QSize bitmapSize(QFile& file, const QString& path)
{
    // Only the 54 header bytes are read. When readHeader returns nullopt for another bitmap
    // variant, the file is rewound and Magick measures the whole file.
    const QByteArray start = file.read(BmpCodec::kHeaderBytes);
    if (const std::optional<BmpCodec::Header> header = BmpCodec::readHeader(
            reinterpret_cast<const uchar*>(start.constData()), start.size(), file.size(), path))
        return QSize(int(header->width), int(header->height));
    file.seek(0);
    return MagickCodec::size(readBytes(file, path), "BMP", path);
}

} // namespace

// An empty PictureUse asks for the whole picture with no reduction.
QImage load(const QString& path) { return load(path, PictureUse{}); }

QImage load(const QString& path, const PictureUse& use)
{
    const LoadFormat& format = readableFormat(path);
    QFile file(path);
    openForReading(file, path);
    // JPEG gets both hints, so the decoder reduces and cuts while decoding. The other formats
    // decode whole and are then cut to topLeft, and resampledTo has no effect on them.
    if (format.reader == Reader::Jpeg)
        return JpegCodec::decode(readBytes(file, path), {use.topLeft, use.resampledTo}, path);
    return cutTo(loadWhole(format, file, path), use.topLeft);
}

QSize pictureSize(const QString& path)
{
    const LoadFormat& format = readableFormat(path);
    QFile file(path);
    openForReading(file, path);
    if (format.reader == Reader::Bitmap)
        return bitmapSize(file, path);
    const QByteArray bytes = readBytes(file, path);
    // The other Magick formats are measured by MagickCodec. JPEG's size is checked here against
    // the load budget, so pictureSize refuses what load would refuse.
    if (format.reader != Reader::Jpeg)
        return MagickCodec::size(bytes, magickCoder(format, bytes), path);
    const QSize size = JpegCodec::size(bytes, path);
    ImageLimits::check(size.width(), size.height(), path);
    return size;
}

void save(const QImage& picture, const QString& path, int dpi, const ImageSaveOptions& options)
{
    if (picture.isNull())
        throw failure(path, QStringLiteral("there is no picture to save"));
    const SaveFormat* format = find(kSaveFormats, path);
    if (!format)
        throw failure(path, QStringLiteral("pictures cannot be saved with the extension \"%1\"").arg(extensionOf(path)));
    // What is saved must load again, in every format.
    ImageLimits::checkWork(picture.width(), picture.height(), path);
    QByteArray bytes;
    switch (format->writer) {
    case Writer::Bitmap: bytes = BmpCodec::encode(picture, dpi); break;
    case Writer::Magick: bytes = MagickCodec::encode(picture, format->coder, dpi, options, path); break;
    case Writer::Pdf: bytes = DocumentWriters::pdf(picture, dpi, path); break;
    case Writer::PostScript: bytes = DocumentWriters::postScript(picture, dpi, path); break;
    }
    // Only .jp2 output gets the resolution inserted after encoding; .j2k output is left as
    // encoded.
    if (format->coder == std::string_view("JP2"))
        bytes = Jp2Resolution::insert(bytes, dpi);
    ReplacingFile::replace(path, bytes);
}

bool canLoad(const QString& path)
{
    const LoadFormat* format = find(kLoadFormats, path);
    return format && format->reader != Reader::Unreadable;
}

bool canSave(const QString& path) { return find(kSaveFormats, path) != nullptr; }

// Entries come in table order, leaving out the Unreadable ones, so the EMF and RAW extensions are
// absent.
QStringList loadExtensions()
{
    QStringList extensions;
    for (const LoadFormat& format : kLoadFormats)
        if (format.reader != Reader::Unreadable)
            extensions << QString::fromLatin1(format.extension);
    return extensions;
}

QStringList saveExtensions()
{
    QStringList extensions;
    for (const SaveFormat& format : kSaveFormats)
        extensions << QString::fromLatin1(format.extension);
    return extensions;
}

// Dots per metre times 0.0254 metres per inch, rounded. For example, 11811 gives 299.9994, which
// rounds to 300; a picture without a resolution gives 0.
int dpiOf(const QImage& picture) { return int(std::lround(picture.dotsPerMeterX() * 0.0254)); }

} // namespace ImageFile
