/*
 * Checks that `ImageFile` saves and loads every supported format: matching sizes, exact pixels for
 * lossless formats, resolution, the page size of PDF and PostScript, and bitmap variants written
 * by other tools. Loads of damaged, oversized, missing or unreadable files must throw a
 * `KelvaraError` that starts with the path. Saves must refuse pictures beyond the size budget,
 * keep the old file when they fail, and pass JPEG quality and TIFF compression on to the writer.
 * The local helpers read and write whole files, turn a load error into its message, and recompute
 * a PNG chunk checksum after bytes are patched.
 */
#include "platform/error.h"
#include "platform/image/image_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

// Lets googletest print a `QString` as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// The bitwise CRC-32 that PNG chunks use: reflected polynomial 0xedb88320, starting from all ones
// and inverted at the end.
quint32 crc32(const char* data, qsizetype size)
{
    quint32 crc = 0xffffffffu;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= uchar(data[i]);
        // `0u - (crc & 1)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The result of `open` is ignored, so a file that cannot be opened reads as an empty array.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A failed open ends only this helper, not the calling test.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The message of the KelvaraError that load raises, or "no error".
QString loadError(const QString& path)
{
    // Errors other than `KelvaraError` are not caught and so fail the test.
    try {
        ImageFile::load(path);
    } catch (const KelvaraError& error) {
        return error.message();
    }
    return QStringLiteral("no error");
}

const char* const kSaveDialogExtensions[] = {"jpg", "tif", "pcx", "png", "bmp", "psd", "tga",
                                             "pxm", "ppm", "pgm", "pbm", "jp2", "j2k"};

} // namespace

TEST(ImageFile, EverySaveFormatLoadsBackWithTheSameSize)
{
    test::ScratchDir dir;
    const QImage picture = test::patternImage(33, 17);
    QStringList extensions;
    for (const char* extension : kSaveDialogExtensions)
        extensions << QString::fromLatin1(extension);
    // Adds extensions beyond the dialog list, including the upper-case `JPEG` and `TIFF`, to check
    // that the writer is chosen regardless of case.
    extensions << QStringLiteral("gif") << QStringLiteral("wbmp") << QStringLiteral("JPEG") << QStringLiteral("TIFF");
    for (const QString& extension : extensions) {
        const QString path = dir.file(QStringLiteral("frame.") + extension);
        ASSERT_NO_THROW(ImageFile::save(picture, path, 72)) << extension.toStdString();
        QImage loaded;
        ASSERT_NO_THROW(loaded = ImageFile::load(path)) << extension.toStdString();
        EXPECT_EQ(loaded.size(), picture.size()) << extension.toStdString();
    }
    // Exactly one file per extension must remain, so a save may leave no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), extensions.size()) << "no temporary files left";
}

TEST(ImageFile, LosslessFormatsKeepEveryPixel)
{
    test::ScratchDir dir;
    const QImage picture = test::patternImage(31, 9, 3);
    // The lossy JPEG and the palette, grey and one-bit formats (gif, pgm, pbm, wbmp) are left out
    // of this list.
    for (const char* extension : {"bmp", "tif", "pcx", "png", "psd", "tga", "ppm", "pxm", "jp2", "j2k"}) {
        const QString path = dir.file(QStringLiteral("frame.") + QLatin1String(extension));
        ImageFile::save(picture, path, 96);
        EXPECT_EQ(test::imageDifference(picture, ImageFile::load(path)), "") << extension;
    }
}

TEST(ImageFile, ResolutionIsWrittenAndReadBack)
{
    test::ScratchDir dir;
    const QImage picture = test::patternImage(20, 10);
    for (int dpi : {72, 300, 1200})
        for (const char* extension : {"bmp", "png", "jpg", "tif", "pcx", "jp2", "psd"}) {
            const QString path = dir.file(QStringLiteral("r%1.%2").arg(dpi).arg(QLatin1String(extension)));
            ImageFile::save(picture, path, dpi);
            const QImage loaded = ImageFile::load(path);
            EXPECT_EQ(ImageFile::dpiOf(loaded), dpi) << extension << " at " << dpi;
            // The same resolution must also come out of `dotsPerMeterY`. 300 dpi is about 11,811
            // dots per metre, and 11,811 × 0.0254 rounds back to 300.
            EXPECT_EQ(qRound(loaded.dotsPerMeterY() * 0.0254), dpi) << extension << " at " << dpi;
        }
}

TEST(ImageFile, DocumentsAreWrittenAtThePrintedSize)
{
    test::ScratchDir dir;
    const QImage picture = test::patternImage(300, 150);
    ImageFile::save(picture, dir.file(QStringLiteral("a.pdf")), 150);
    ImageFile::save(picture, dir.file(QStringLiteral("a.ps")), 150);
    const QByteArray pdf = readAll(dir.file(QStringLiteral("a.pdf")));
    const QByteArray ps = readAll(dir.file(QStringLiteral("a.ps")));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(ps.startsWith("%!PS"));
    // 300 x 150 pixels at 150 dpi are 2 x 1 inches: 144 x 72 points.
    EXPECT_TRUE(ps.contains("%%BoundingBox: 0 0 144 72")) << ps.left(400).toStdString();
    // The regular expression accepts the box either as whole numbers or with trailing `.0`
    // decimals.
    const qsizetype box = pdf.indexOf("/MediaBox");
    EXPECT_TRUE(QString::fromLatin1(pdf.mid(box, 40)).contains(QRegularExpression(QStringLiteral("^/MediaBox \\[0 0 144(\\.0+)? 72(\\.0+)?\\]"))))
        << pdf.mid(box, 40).toStdString();
}

TEST(ImageFile, BitmapVariantsBeyondTheWorkFolderFormatLoad)
{
    test::ScratchDir dir;
    const QImage picture = test::patternImage(21, 13);
    // A top-down bitmap (negative height) and an 8-bit grey one written by ffmpeg.
    ImageFile::save(picture, dir.file(QStringLiteral("up.bmp")), 72);
    QByteArray bytes = readAll(dir.file(QStringLiteral("up.bmp")));
    // Offset 22 is the height field of the BMP info header, after the 14-byte file header and 8
    // more bytes. A negative height marks top-down rows, so the unchanged rows load upside down
    // and must equal the vertically mirrored original.
    qToLittleEndian<qint32>(-13, bytes.data() + 22);
    writeAll(dir.file(QStringLiteral("down.bmp")), bytes);
    const QImage downward = ImageFile::load(dir.file(QStringLiteral("down.bmp")));
    EXPECT_EQ(test::imageDifference(picture.mirrored(false, true), downward), "");

    // ffmpeg writes a 64×48 frame with a palette (`pal8`), a bitmap layout other than the one
    // `ImageFile` writes.
    ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("testsrc2=size=64x48"), QStringLiteral("-frames:v"), QStringLiteral("1"),
                                 QStringLiteral("-pix_fmt"), QStringLiteral("pal8"), dir.file(QStringLiteral("pal.bmp"))}));
    EXPECT_EQ(ImageFile::load(dir.file(QStringLiteral("pal.bmp"))).size(), QSize(64, 48));
    // The same picture with a .dib extension goes the same way.
    QFile::copy(dir.file(QStringLiteral("pal.bmp")), dir.file(QStringLiteral("pal.dib")));
    // A copy of the same bytes named `.dib` must load the same way.
    EXPECT_EQ(ImageFile::load(dir.file(QStringLiteral("pal.dib"))).size(), QSize(64, 48));
}

TEST(ImageFile, DamagedFilesGiveErrorsNamingTheFile)
{
    test::ScratchDir dir;
    const QImage picture = test::patternImage(64, 48);
    for (const char* extension : {"bmp", "jpg", "png", "tif", "pcx", "gif", "jp2", "psd", "tga", "ppm"}) {
        const QString good = dir.file(QStringLiteral("good.") + QLatin1String(extension));
        ImageFile::save(picture, good, 72);
        const QByteArray bytes = readAll(good);
        struct Damage { const char* name; QByteArray bytes; };
        // Each format gets four damaged files: empty, cut to half its length, cut to its first 20
        // bytes, and 4,000 bytes of one repeated value.
        const Damage damages[] = {
            {"empty", QByteArray()},
            {"truncated", bytes.left(bytes.size() / 2)},
            {"header only", bytes.left(20)},
            {"garbage", QByteArray(4000, '\x5a')},
        };
        for (const Damage& damage : damages) {
            if (QLatin1String(extension) == QLatin1String("tga") && QLatin1String(damage.name) == QLatin1String("garbage"))
                continue; // a headerless format: any bytes make some Targa picture
            const QString path = dir.file(QStringLiteral("bad_%1.%2").arg(QLatin1String(damage.name), QLatin1String(extension)));
            writeAll(path, damage.bytes);
            const QString message = loadError(path);
            // Each message must start with the full path followed by ": ", whatever the format or
            // the damage.
            EXPECT_TRUE(message.startsWith(path + QStringLiteral(": "))) << extension << " " << damage.name << ": " << message.toStdString();
            EXPECT_FALSE(message.contains(QStringLiteral("@ error/"))) << message.toStdString();
        }
    }
}

TEST(ImageFile, DeclaredSizesBeyondTheBudgetAreRefusedBeforeDecoding)
{
    test::ScratchDir dir;
    const QImage picture = test::patternImage(8, 8);
    struct Lie { const char* extension; int widthOffset; int heightOffset; bool bigEndian; };
    // BMP: width and height at 18 and 22; PNG: in IHDR at 16 and 20.
    for (const Lie lie : {Lie{"bmp", 18, 22, false}, Lie{"png", 16, 20, true}}) {
        // An 8×8 picture is saved and then patched to declare 60000×60000, so only the header lies
        // about the size.
        const QString path = dir.file(QStringLiteral("lie.") + QLatin1String(lie.extension));
        ImageFile::save(picture, path, 72);
        QByteArray bytes = readAll(path);
        // PNG stores its sizes big-endian in the IHDR data, which starts at byte 16 after the
        // 8-byte signature and the chunk's length and type. The checksum covers the 4 type bytes
        // and 13 data bytes from offset 12, and it is stored at 29 = 12 + 17.
        if (lie.bigEndian) {
            qToBigEndian<quint32>(60000, bytes.data() + lie.widthOffset);
            qToBigEndian<quint32>(60000, bytes.data() + lie.heightOffset);
            // Keep the IHDR chunk's checksum right so only the size lies.
            qToBigEndian<quint32>(crc32(bytes.constData() + 12, 17), bytes.data() + 29);
        } else {
            // BMP stores its sizes as signed little-endian numbers.
            qToLittleEndian<qint32>(60000, bytes.data() + lie.widthOffset);
            qToLittleEndian<qint32>(60000, bytes.data() + lie.heightOffset);
        }
        writeAll(path, bytes);
        const QString message = loadError(path);
        EXPECT_TRUE(message.startsWith(path + QStringLiteral(": "))) << message.toStdString();
        // The message may give the declared size or say "too large", and either wording passes.
        EXPECT_TRUE(message.contains(QStringLiteral("60000")) || message.contains(QStringLiteral("too large")))
            << message.toStdString();
    }
}

// The budget is what the image library can hold twice over; pictures within
// it save in every format, beyond it they are refused with a message (the
// library would abort the process on a side beyond its own limit).
TEST(ImageFile, PicturesWithinTheBudgetSaveAndBeyondItAreRefused)
{
    test::ScratchDir dir;
    const auto grey = [](int width, int height) {
        QImage picture(width, height, QImage::Format_RGB888);
        picture.fill(0x808080);
        return picture;
    };
    // 16000 columns still save and 16001 do not, while a height of 16384 is refused even on a
    // picture two pixels wide.
    const QImage widest = grey(16000, 2), tooWide = grey(16001, 2), tooTall = grey(2, 16384);
    // Every save format gets the same three pictures: the widest that fits and two just beyond the
    // limits.
    for (const char* extension : {"jpg", "tif", "pcx", "png", "bmp", "psd", "tga", "ppm", "pgm", "pbm", "jp2", "gif"}) {
        const QString fits = dir.file(QStringLiteral("fits.") + QLatin1String(extension));
        EXPECT_NO_THROW(ImageFile::save(widest, fits, 72)) << extension;
        for (const QImage& picture : {tooWide, tooTall}) {
            const QString path = dir.file(QStringLiteral("big.") + QLatin1String(extension));
            try {
                ImageFile::save(picture, path, 72);
                ADD_FAILURE() << extension << " saved " << picture.width() << "x" << picture.height();
            } catch (const KelvaraError& error) {
                // A refused save must name the path and then "picture size", and it must say "too
                // large".
                EXPECT_TRUE(error.message().startsWith(path + QStringLiteral(": picture size"))) << error.message().toStdString();
                EXPECT_TRUE(error.message().contains(QStringLiteral("too large"))) << error.message().toStdString();
            }
            // A refused save must not leave a file at the target path.
            EXPECT_FALSE(QFile::exists(path)) << extension;
        }
    }
    // A picture of the whole budget, in the writers that copy it once more.
    const QImage budget = grey(8192, 6144);
    // 8192 × 6144 is 50,331,648 pixels, and PNG, GIF and JPEG must each save it.
    for (const char* extension : {"png", "gif", "jpg"}) {
        const QString path = dir.file(QStringLiteral("budget.") + QLatin1String(extension));
        EXPECT_NO_THROW(ImageFile::save(budget, path, 72)) << extension;
        EXPECT_TRUE(QFile::exists(path)) << extension;
    }
}

TEST(ImageFile, AnOversizedPortablePixmapIsRefused)
{
    test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("lie.ppm"));
    // The header declares 60000×60000, but only 300 bytes of pixel data follow.
    writeAll(path, QByteArray("P6\n60000 60000\n255\n") + QByteArray(300, '\x40'));
    const QString message = loadError(path);
    EXPECT_TRUE(message.startsWith(path + QStringLiteral(": "))) << message.toStdString();
}

TEST(ImageFile, MissingAndUnreadableFilesSayWhy)
{
    test::ScratchDir dir;
    writeAll(dir.file(QStringLiteral("drawing.emf")), QByteArray(200, '\1'));
    writeAll(dir.file(QStringLiteral("notes.txt")), QByteArray("hello"));
    // A folder named like a bitmap must give an error that names it.
    QDir(dir.path()).mkdir(QStringLiteral("folder.bmp"));
    struct Case { QString path; const char* reason; };
    // Each case pairs a path with text its error message must contain: a folder, a missing file, a
    // Windows metafile, a camera RAW name that does not exist, and text under an extension with no
    // known image format.
    const Case cases[] = {
        {dir.file(QStringLiteral("folder.bmp")), "folder.bmp: "},
        {dir.file(QStringLiteral("missing.bmp")), "does not exist"},
        {dir.file(QStringLiteral("drawing.emf")), "EMF"},
        {dir.file(QStringLiteral("photo.nef")), "camera RAW"},
        {dir.file(QStringLiteral("notes.txt")), "cannot be read"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(loadError(c.path).contains(QLatin1String(c.reason))) << loadError(c.path).toStdString();
    // `canLoad` goes by the extension and ignores its case: `.JPE` is accepted and `.emf` is not.
    EXPECT_FALSE(ImageFile::canLoad(QStringLiteral("x.emf")));
    EXPECT_TRUE(ImageFile::canLoad(QStringLiteral("X.JPE")));
}

TEST(ImageFile, AFailedSaveKeepsTheFileItWasToReplace)
{
    test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("keep.png"));
    ImageFile::save(test::patternImage(10, 10), path, 72);
    const QByteArray before = readAll(path);
    // Three saves must fail: a null image, an unknown extension and a folder that does not exist.
    EXPECT_THROW(ImageFile::save(QImage(), path, 72), KelvaraError);
    EXPECT_THROW(ImageFile::save(test::patternImage(4, 4), dir.file(QStringLiteral("keep.xyz")), 72), KelvaraError);
    EXPECT_THROW(ImageFile::save(test::patternImage(4, 4), dir.file(QStringLiteral("no/such/dir/a.png")), 72),
                 KelvaraError);
    // After those failures, keep.png must still hold its original bytes and be the only file in
    // the folder.
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.png")});
}

TEST(ImageFile, SaveOptionsReachTheWriter)
{
    test::ScratchDir dir;
    const QImage picture = test::patternImage(64, 64);
    ImageSaveOptions low, high;
    low.jpegQuality = 10;
    high.jpegQuality = 95;
    ImageFile::save(picture, dir.file(QStringLiteral("low.jpg")), 72, low);
    ImageFile::save(picture, dir.file(QStringLiteral("high.jpg")), 72, high);
    // A quality of 10 must give a smaller JPEG than a quality of 95 for the same picture.
    EXPECT_LT(readAll(dir.file(QStringLiteral("low.jpg"))).size(), readAll(dir.file(QStringLiteral("high.jpg"))).size());

    ImageSaveOptions plain, packed;
    plain.tiffCompression = TiffCompression::None;
    packed.tiffCompression = TiffCompression::Deflate;
    // The image is filled white below, so its first contents are never used. 200×200 RGB is
    // 120,000 bytes of pixels, which a plain TIFF stores as they are.
    const QImage flat = QImage(200, 200, QImage::Format_RGB888);
    QImage white = flat;
    white.fill(Qt::white);
    ImageFile::save(white, dir.file(QStringLiteral("plain.tif")), 72, plain);
    ImageFile::save(white, dir.file(QStringLiteral("packed.tif")), 72, packed);
    // Deflate must shrink the all-white TIFF to less than a tenth of the plain one.
    EXPECT_LT(readAll(dir.file(QStringLiteral("packed.tif"))).size() * 10,
              readAll(dir.file(QStringLiteral("plain.tif"))).size());
}

TEST(ImageFile, ReadsTheFormatsOfTheOpenDialogsUnderEachExtension)
{
    test::ScratchDir dir;
    // Each call makes ffmpeg write a 48×32 test picture under `name`, with the extra options
    // placed before the output path.
    auto ffmpeg = [&](const QString& name, const QStringList& options) {
        QStringList args = {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc2=size=48x32:rate=5")};
        args << options << dir.file(name);
        return test::runFfmpeg(args);
    };
    // Files of other writers: an icon, an animated GIF (first picture read),
    // a grey PGM and a TIFF.
    ASSERT_TRUE(ffmpeg(QStringLiteral("icon.ico"), {QStringLiteral("-frames:v"), QStringLiteral("1"),
                                                    QStringLiteral("-pix_fmt"), QStringLiteral("bgra")}));
    ASSERT_TRUE(ffmpeg(QStringLiteral("anim.gif"), {QStringLiteral("-frames:v"), QStringLiteral("3")}));
    ASSERT_TRUE(ffmpeg(QStringLiteral("grey.pgm"), {QStringLiteral("-frames:v"), QStringLiteral("1")}));
    ASSERT_TRUE(ffmpeg(QStringLiteral("photo.tiff"), {QStringLiteral("-frames:v"), QStringLiteral("1")}));
    // Our own files under the other extensions of their format.
    const QImage picture = test::patternImage(48, 32);
    struct Alias { const char* written; const char* alias; };
    // Each pair copies a written file to another name. The format of the copy is known only from
    // its extension, and `b.pbm` and `b.wbmp` keep the same extension under a new name.
    for (const Alias alias : {Alias{"a.tga", "a.targa"}, {"a.tga", "a.vda"}, {"a.tga", "a.icb"}, {"a.tga", "a.vst"},
                              {"a.tga", "a.pix"}, {"a.j2k", "a.jpc"}, {"a.j2k", "a.j2c"}, {"a.jpg", "a.jpe"},
                              {"a.ppm", "a.pxm"}, {"a.pbm", "b.pbm"}, {"a.bmp", "a.dib"}, {"a.tif", "a.fax"},
                              {"a.tif", "a.g3f"}, {"a.wbmp", "b.wbmp"}}) {
        const QString written = dir.file(QLatin1String(alias.written));
        // A source such as a.tga that serves several aliases is saved once, and later pairs only
        // copy it.
        if (!QFile::exists(written))
            ImageFile::save(picture, written, 72);
        QFile::copy(written, dir.file(QLatin1String(alias.alias)));
    }
    QStringList names = {QStringLiteral("icon.ico"), QStringLiteral("anim.gif"), QStringLiteral("grey.pgm"),
                         QStringLiteral("photo.tiff")};
    for (const char* alias : {"a.targa", "a.vda", "a.icb", "a.vst", "a.pix", "a.jpc", "a.j2c", "a.jpe", "a.pxm",
                              "b.pbm", "a.dib", "a.fax", "a.g3f", "b.wbmp"})
        names << QLatin1String(alias);
    // Every file must load at 48×32. For the animated GIF that is the first picture.
    for (const QString& name : names) {
        QImage loaded;
        ASSERT_NO_THROW(loaded = ImageFile::load(dir.file(name))) << name.toStdString();
        EXPECT_EQ(loaded.size(), QSize(48, 32)) << name.toStdString();
    }
}
