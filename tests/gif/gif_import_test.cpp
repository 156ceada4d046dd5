// The GIF import reader: frames at the screen size with their delays, the
// delay rule, and malformed files that must neither crash nor allocate from
// sizes nobody checked.
#include "gif/gif_import.h"
#include "gif/gif_split.h"
#include "gif/gif_project.h"
#include "gif_bytes.h"
#include "test_support.h"

#include <QFile>
#include <sys/stat.h>

#include <gtest/gtest.h>

using gif_bytes::Frame;

// Each frame comes back at the logical screen's size (composition itself is
// gif_import_compose_test's) with the delay stored for it.
TEST(GifImport, FramesComeAtTheScreenSizeWithTheirDelays)
{
    const QByteArray data = gif_bytes::gif(
        120, 90, {{0, 0, 100, 80, 1, 7}, {0, 20, 120, 60, 2, 8}, {30, 0, 90, 90, 3, 10}, {0, 0, 5, 5, 1}});
    const GifReadResult result = ReadGifFrames(data, QStringLiteral("three.gif"));
    EXPECT_EQ(result.error, QString());
    ASSERT_EQ(result.frames.size(), 4u);
    const int delays[] = {7, 8, 10, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(result.frames[k].picture.size(), QSize(120, 90)) << k;
        EXPECT_EQ(result.frames[k].delay, delays[k]) << k;
    }
    EXPECT_EQ(result.frames[2].picture.pixelColor(50, 50), gif_bytes::kPalette[3]);
}

TEST(GifImport, DelayRuleTakesFourToFiveHundredHundredths)
{
    const struct {
        int delay;
        int expected;
    } cases[] = {{10, 100}, {4, 40}, {500, 5000}, {3, 777}, {501, 777}, {0, 777}};
    for (const auto& c : cases)
        EXPECT_EQ(ImportedFrameDelay(c.delay, 777), c.expected) << c.delay;
}

TEST(GifImport, MalformedFilesDecodeWhatTheyCanAndNameTheFile)
{
    const QByteArray good = gif_bytes::gif(4, 4, {{0, 0, 2, 2, 1, 5}});
    QByteArray badCodeSize = gif_bytes::header(4, 4);
    badCodeSize.append(gif_bytes::frame({0, 0, 2, 2, 1, 5}));
    badCodeSize.append(gif_bytes::gif(4, 4, {{0, 0, 2, 2}}).mid(gif_bytes::header(4, 4).size()));
    {
        // second frame with an LZW minimum code size of 12
        QByteArray second;
        second.append(char(0x2C));
        gif_bytes::put16(second, 0);
        gif_bytes::put16(second, 0);
        gif_bytes::put16(second, 2);
        gif_bytes::put16(second, 2);
        second.append('\0');
        second.append(gif_bytes::imageData(4, 1, 12));
        badCodeSize = gif_bytes::header(4, 4) + gif_bytes::frame({0, 0, 2, 2, 1, 5}) + second + char(0x3B);
    }
    QByteArray codeSizeZero = good;
    codeSizeZero[codeSizeZero.indexOf(char(0x2C)) + 10] = 0;
    QByteArray badCode = gif_bytes::header(4, 4) + gif_bytes::frame({0, 0, 2, 2, 1});
    {
        // clear, then code 7 while the next free code is 6
        gif_bytes::CodeWriter codes;
        codes.put(4, 3);
        codes.put(7, 3);
        badCode.truncate(badCode.indexOf(char(0x2C)) + 10);
        badCode += codes.block(2) + char(0x3B);
    }
    // `reason` is what the message must say beyond the file's name; null
    // where the file reads completely.
    const struct {
        const char* name;
        QByteArray data;
        size_t frames;
        const char* reason;
    } cases[] = {
        {"intact", good, 1, nullptr},
        {"empty file", QByteArray(), 0, "truncated"},
        {"not a GIF", QByteArray("PNG nonsense"), 0, "not a GIF file"},
        {"truncated header", good.left(8), 0, "truncated"},
        {"truncated image data", good.left(good.size() - 6), 0, "truncated"},
        // Browsers show every frame of a file that lacks only its trailer byte.
        {"missing trailer", good.left(good.size() - 1), 1, nullptr},
        // Common in GIFs found in practice: the frame is clipped to the screen.
        {"frame reaching past the screen", gif_bytes::gif(4, 4, {{0, 0, 2, 2, 1}, {3, 3, 2, 2, 1}}), 2, nullptr},
        {"no frames at all", gif_bytes::header(4, 4) + char(0x3B), 0, "no frames"},
        {"zero-size frame", gif_bytes::gif(4, 4, {{0, 0, 2, 2, 1}, {0, 0, 0, 2, 1}}), 1, "no pixels"},
        {"huge screen in a tiny file", gif_bytes::gif(65535, 65535, {{0, 0, 65535, 65535, 1}}).left(60), 0,
         "too large"},
        {"huge frame on a huge screen", gif_bytes::gif(65535, 65535, {{0, 0, 65535, 65535, 1}}).left(200), 0,
         "too large"},
        {"LZW code size 12", badCodeSize, 1, "LZW code size"},
        {"LZW code size 0", codeSizeZero, 0, "LZW code size"},
        {"code beyond the table", badCode, 0, "compressed data is invalid"},
        {"extension that breaks off", gif_bytes::header(4, 4) + QByteArray("\x21\xF9\x04\x00", 4), 0, "truncated"},
        {"unknown block", gif_bytes::header(4, 4) + gif_bytes::frame({0, 0, 2, 2, 1}) + char(0x99), 1, "unknown type"},
    };
    for (const auto& c : cases) {
        const GifReadResult result = ReadGifFrames(c.data, QStringLiteral("broken.gif"));
        EXPECT_EQ(result.frames.size(), c.frames) << c.name;
        if (!c.reason) {
            EXPECT_EQ(result.error, QString()) << c.name;
            continue;
        }
        EXPECT_TRUE(result.error.contains(QStringLiteral("broken.gif"))) << c.name << ": " << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(QLatin1String(c.reason))) << c.name << ": " << result.error.toStdString();
    }
}

// Only regular files are read, so a device or a FIFO given a .gif name
// cannot eat memory or hang the import.
TEST(GifImport, FilesThatAreNotRegularAreRefusedByName)
{
    test::ScratchDir dir;
    const QString device = dir.file(QStringLiteral("zeros.gif"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    const QString fifo = dir.file(QStringLiteral("pipe.gif"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {device, "not a regular file"},
        {fifo, "not a regular file"},
        {dir.file(QStringLiteral("missing.gif")), "no such file"},
        {dir.path(), "Is a directory"},
    };
    for (const auto& c : cases) {
        const GifReadResult result = ReadGifFile(c.path);
        EXPECT_TRUE(result.frames.empty()) << c.path.toStdString();
        EXPECT_TRUE(result.error.contains(c.path)) << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(QLatin1String(c.reason))) << result.error.toStdString();
    }
}

TEST(GifSplitNaming, SixDigitsLowerCaseExtensionAndBaseName)
{
    const SplitNaming naming = SplitNamingOf(QStringLiteral("/out/Shot.PNG"));
    EXPECT_EQ(naming.target(1), QStringLiteral("/out/Shot000001.png"));
    EXPECT_EQ(naming.target(2), QStringLiteral("/out/Shot000002.png"));
    EXPECT_EQ(SplitProposedName(QStringLiteral("/anim/walk.gif")), QStringLiteral("/anim/walk.jpg"));
    EXPECT_EQ(SplitProposedName(QString()), QStringLiteral(".jpg"));
    const struct {
        int number;
        const char* text;
    } numbers[] = {{1, "000001"}, {99, "000099"}, {1000, "001000"}, {99999, "099999"},
                   {100000, "100000"}, {1000000, "1000000"}, {1234567, "1234567"}};
    for (const auto& n : numbers)
        EXPECT_EQ(SixDigitNumber(n.number), QString::fromLatin1(n.text));
}
