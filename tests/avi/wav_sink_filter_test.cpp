// WavSinkFilter on its own: the 32-bit limit of the RIFF sizes, and write
// failures that name the file and the cause.
#include "avi/wav_sink_filter.h"
#include "platform/error.h"

#include "test_support.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// An MPEGLAYER3WAVEFORMAT: a WAVEFORMATEX with 12 extra bytes.
QByteArray mp3Format()
{
    return QByteArray::fromHex("5500" "0200" "44ac0000" "00fa0000" "0100" "0000" "0c00"
                               "0100" "02000000" "a101" "0100" "7105");
}

} // namespace

TEST(WavSinkFilter, RefusesASampleThatWouldPassFourGigabytesAndKeepsItsCount)
{
    test::ScratchDir dir;
    QFile file(dir.file("a.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    WavSinkFilter sink(mp3Format(), file.handle(), QStringLiteral("a.wav"));
    sink.StartStreaming();
    // 58 = 12 for RIFF + 8 for the fmt chunk header + the 30-byte format + 8 for the data chunk
    // header.
    EXPECT_EQ(sink.headerSize(), 58u);
    const QByteArray frame(417, '\x5a');
    sink.Receive(reinterpret_cast<const uint8_t*>(frame.constData()), frame.size());

    // The check comes before any byte is written, so no real data is needed.
    const int64_t tooMuch = int64_t(WavSinkFilter::kMaxFileSize) - 58 - 417 + 1;
    // tooMuch is one byte more than is left under kMaxFileSize after the 58-byte header and the
    // 417 bytes already written. The length alone triggers the refusal, and the data count stays
    // at 417.
    EXPECT_EQ(test::errorOf([&] { sink.Receive(reinterpret_cast<const uint8_t*>(frame.constData()), tooMuch); }),
              "a.wav: the audio is too large for a WAV file (4 GB at most)");
    EXPECT_EQ(sink.dataBytes(), 417u);
    // Fits takes the total data length. kMaxFileSize - 58 data bytes still fit, and one more byte
    // does not.
    EXPECT_TRUE(WavSinkFilter::Fits(mp3Format(), uint64_t(tooMuch) + 417 - 1));
    EXPECT_FALSE(WavSinkFilter::Fits(mp3Format(), uint64_t(tooMuch) + 417));

    sink.StopStreaming();
    QFile written(dir.file("a.wav"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    ASSERT_EQ(bytes.size(), 58 + 417);
    // The RIFF size at offset 4 leaves out its own 8-byte header. The format starts at offset 20
    // and the data size sits at offset 54.
    EXPECT_EQ(qFromLittleEndian<uint32_t>(bytes.constData() + 4), 58u + 417u - 8u);
    EXPECT_EQ(bytes.mid(20, 30), mp3Format());
    EXPECT_EQ(qFromLittleEndian<uint32_t>(bytes.constData() + 54), 417u);
    EXPECT_EQ(bytes.mid(58), frame);
}

TEST(WavSinkFilter, AFullDiskIsReportedWithTheFileAndTheCause)
{
    // /dev/full opens, but every write to it fails with "No space left on device".
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "no /dev/full";
    // 18 zero bytes act as a plain wave format. The error must name the given display path, not
    // /dev/full.
    WavSinkFilter sink(QByteArray(18, '\0'), full.handle(), QStringLiteral("/music/a.wav"));
    const QString error = test::errorOf([&] {
        sink.StartStreaming();
        // A 4 MiB block, so that the write reaches the device rather than only a buffer.
        const QByteArray block(4 << 20, '\0');
        sink.Receive(reinterpret_cast<const uint8_t*>(block.constData()), block.size());
        sink.StopStreaming();
    });
    EXPECT_EQ(error, "/music/a.wav: No space left on device");
}

TEST(WavSinkFilter, AcceptsAnyBlockLongEnoughForAWaveFormat)
{
    // 14 bytes is the shortest block accepted; 13 is refused.
    EXPECT_FALSE(WavSinkFilter::CheckInputType(QByteArray(13, '\0')));
    EXPECT_TRUE(WavSinkFilter::CheckInputType(QByteArray(14, '\0')));
    EXPECT_TRUE(WavSinkFilter::CheckInputType(mp3Format()));
}
