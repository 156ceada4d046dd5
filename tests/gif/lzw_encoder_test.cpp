// LZW compression of a frame, read back by a plain decoder that reports the
// code widths it had to use.
#include "gif/lzw_encoder.h"
#include "gif_readers.h"
#include "platform/error.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Runs the encoder into a byte vector and returns it as a `QByteArray` for comparison. By default
// it uses a full 256-colour map with minimum code size 8.
QByteArray encode(const std::vector<uint8_t>& indices, int colorCount = 256, int minCodeSize = 8)
{
    std::vector<uint8_t> out;
    LzwEncoder().encode(indices.data(), indices.size(), colorCount, minCodeSize, out);
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
}

// A fixed seed gives the same indices on every run, so the code counts asserted below stay stable.
std::vector<uint8_t> randomIndices(size_t count, int colors, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<uint8_t> indices(count);
    for (uint8_t& index : indices)
        index = uint8_t(random.bounded(colors));
    return indices;
}

TEST(LzwEncoder, OnePixelIsClearPixelEnd)
{
    // 256 (9 bits), 0xAB (9 bits), 257 (9 bits), least significant bit first.
    const uint32_t bits = 256u | (0xABu << 9) | (257u << 18);
    // The expected stream is the minimum code size byte 0x08 and a sub-block length of 4. Next
    // come the 27 bits of the three 9-bit codes packed into 4 bytes, the last of which holds bits
    // 24 to 26, and then the zero block terminator.
    const QByteArray expected = QByteArray::fromHex("0804")
        + QByteArray(1, char(bits & 0xff)) + QByteArray(1, char((bits >> 8) & 0xff))
        + QByteArray(1, char((bits >> 16) & 0xff)) + QByteArray(1, char((bits >> 24) & 0xff)) + QByteArray(1, 0);
    EXPECT_EQ(encode({0xAB}).toHex().toStdString(), expected.toHex().toStdString());
}

TEST(LzwEncoder, ClearsAfterCode4094AndRestartsAtNineBits)
{
    // Random indices miss the dictionary almost every time: 3,837 strings fill
    // codes 258..4094, the next miss is followed by a clear code.
    const std::vector<uint8_t> indices = randomIndices(20000, 256, 3);
    // `readLzw` reads from offset 0 and returns the decoded indices and every code it read, each
    // with its width.
    const gif_test::LzwStream stream = gif_test::readLzw(encode(indices), 0);
    ASSERT_TRUE(stream.valid);
    EXPECT_EQ(stream.indices, indices);
    const auto& codes = stream.codes;
    // Index 3840 is read below, so at least 3841 codes are needed. Counting the leading clear as
    // code 0, each code from index 2 on assigns entry 256 + index.
    ASSERT_GT(codes.size(), 3841u);
    EXPECT_EQ(codes[0].value, 256);
    for (size_t i = 1; i < 3839; ++i)
        ASSERT_NE(codes[i].value, 256) << "early clear at code " << i;
    // By that count, codes[3838] assigns 4094, so codes[3839] is the clear, still sent at 12 bits.
    // The code after it is back at 9 bits.
    EXPECT_EQ(codes[3839].value, 256);
    EXPECT_EQ(codes[3839].width, 12);
    EXPECT_EQ(codes[3840].width, 9);
    // codes[255] assigns 511 and is still 9 bits wide, so codes[256] is the first code at 10 bits.
    EXPECT_EQ(codes[256].width, 10) << "the first 10-bit code follows the assignment of 511";
    EXPECT_EQ(codes[255].width, 9);
}

struct RoundTripCase {
    const char* name;
    std::vector<uint8_t> indices;
    int colorCount;
    int minCodeSize;
};

TEST(LzwEncoder, DecodesBackInWholeSubBlocks)
{
    const RoundTripCase cases[] = {
        {"long runs grow the strings", std::vector<uint8_t>(100000, 7), 256, 8},
        {"noise over many clears", randomIndices(300000, 256, 5), 256, 8},
        {"few colours", randomIndices(50000, 4, 6), 4, 2},
        {"two colours keep minimum code size 2", randomIndices(5000, 2, 8), 2, 2},
    };
    // Four cases are checked: long runs that build long strings, noise that forces many clears, a
    // 4-colour map at code size 2, and a 2-colour map that still uses code size 2.
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = encode(c.indices, c.colorCount, c.minCodeSize);
        qsizetype end = 0;
        const gif_test::LzwStream stream = gif_test::readLzw(data, 0, &end);
        EXPECT_TRUE(stream.valid);
        EXPECT_EQ(stream.minCodeSize, c.minCodeSize);
        EXPECT_EQ(stream.indices, c.indices);
        // `end` is where the reader stopped. Equal to the data size, it means the zero terminator
        // is the last byte and nothing follows it.
        EXPECT_EQ(end, data.size()) << "the terminator ends the data";
        ASSERT_FALSE(stream.blockLengths.empty());
        // Every sub-block except the last must be a full 255 bytes, and the last one may be
        // shorter.
        for (size_t i = 0; i + 1 < stream.blockLengths.size(); ++i)
            ASSERT_EQ(stream.blockLengths[i], 255);
    }
}

TEST(LzwEncoder, RefusesAnIndexOutsideTheColourMap)
{
    try {
        // With 4 colours the valid indices are 0 to 3, so index 4 must raise the error.
        encode({0, 1, 4, 2}, 4, 2);
        FAIL() << "no error";
    } catch (const KelvaraError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Color not in color table"));
    }
}

} // namespace
