/*
 * Compresses palette indices into GIF image data. The output is the minimum code size byte, then
 * LZW codes packed least-significant bit first into length-prefixed sub-blocks of at most 255
 * bytes, ending in a zero-length block. encode grows the current string while the table already
 * holds prefix plus pixel, and otherwise emits the prefix and adds the new string. Code width
 * widens as codes are assigned and drops back at each clear code. The heap-held table is cleared
 * at each encode, so one encoder serves many images.
 */
#include "gif/lzw_encoder.h"

#include "platform/error.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr int kMaxCodeWidth = 12;
// The highest code ever assigned. Once nextCode would pass it, a clear code restarts the table.
constexpr int kLastCode = 4094;

// Packs codes into bytes and the bytes into length-prefixed sub-blocks.
class SubBlockWriter {
public:
    explicit SubBlockWriter(std::vector<uint8_t>& out) : out_(out) { openBlock(); }

    void put(int code, int width)
    {
        // Codes join the bit buffer above the bits already held. Fewer than 8 bits remain between
        // calls and widths are at most 12, so the 64-bit buffer never overflows.
        bits_ |= static_cast<uint64_t>(code) << bitCount_;
        bitCount_ += width;
        while (bitCount_ >= 8) {
            putByte(static_cast<uint8_t>(bits_));
            bits_ >>= 8;
            bitCount_ -= 8;
        }
    }

    // Flushes the last partial byte and block and writes the terminator.
    void finish()
    {
        // The next lines close the open block. A block left empty, e.g. right after exactly 255
        // bytes, has its placeholder length byte removed before the terminating zero is appended.
        if (bitCount_ > 0)
            putByte(static_cast<uint8_t>(bits_));
        if (blockLength_ > 0)
            out_[blockStart_] = static_cast<uint8_t>(blockLength_);
        else
            out_.pop_back();
        out_.push_back(0);
    }

private:
    void openBlock()
    {
        blockStart_ = out_.size();
        blockLength_ = 0;
        out_.push_back(0);
    }

    void putByte(uint8_t byte)
    {
        out_.push_back(byte);
        // A full block gets its length byte of 255, and a new placeholder opens the next one.
        if (++blockLength_ == 255) {
            out_[blockStart_] = 255;
            openBlock();
        }
    }

    std::vector<uint8_t>& out_;
    uint64_t bits_ = 0;
    int bitCount_ = 0;
    size_t blockStart_ = 0;
    int blockLength_ = 0;
};

} // namespace

// The string table: (prefix code, index) -> code, open addressing.
class LzwEncoder::StringTable {
public:
    StringTable() { clear(); }

    void clear() { keys_.fill(kEmpty); }

    int find(uint32_t key) const
    {
        for (uint32_t slot = hash(key);; slot = (slot + 1) & kMask) {
            if (keys_[slot] == key)
                return codes_[slot];
            if (keys_[slot] == kEmpty)
                return -1;
        }
    }

    void insert(uint32_t key, int code)
    {
        uint32_t slot = hash(key);
        while (keys_[slot] != kEmpty)
            slot = (slot + 1) & kMask;
        keys_[slot] = key;
        codes_[slot] = static_cast<uint16_t>(code);
    }

    // index is below 256 and prefix at most 4094, so a key stays under 2^20 and never equals
    // kEmpty.
    static uint32_t keyOf(int prefix, int index) { return (static_cast<uint32_t>(prefix) << 8) | index; }

private:
    // 8192 slots for at most 3,837 strings keep the probes short.
    static constexpr uint32_t kBits = 13;
    static constexpr uint32_t kMask = (1u << kBits) - 1;
    static constexpr uint32_t kEmpty = 0xffffffff;

    // Multiplicative hashing: the top 13 bits of the product pick the slot.
    static uint32_t hash(uint32_t key) { return (key * 2654435761u) >> (32 - kBits); }

    std::array<uint32_t, 1u << kBits> keys_;
    std::array<uint16_t, 1u << kBits> codes_;
};

LzwEncoder::LzwEncoder() : table_(std::make_unique<StringTable>()) {}

LzwEncoder::~LzwEncoder() = default;

void LzwEncoder::encode(const uint8_t* indices, size_t count, int colorCount, int minCodeSize,
                        std::vector<uint8_t>& out)
{
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    const int firstFree = clearCode + 2;

    out.push_back(static_cast<uint8_t>(minCodeSize));
    SubBlockWriter writer(out);
    StringTable* table = table_.get();
    table->clear();
    int width = minCodeSize + 1;
    int nextCode = firstFree;

    auto output = [&](int code) {
        writer.put(code, width);
        // Width rises once nextCode passes the largest code the width holds. With minCodeSize 8,
        // codes start at 9 bits; the first code written after nextCode reaches 512 is still 9
        // bits, and every later code is 10 bits.
        if (code == clearCode)
            width = minCodeSize + 1;
        else if (width < kMaxCodeWidth && nextCode > (1 << width) - 1)
            ++width;
    };
    auto checked = [&](uint8_t index) {
        // Any index at or above colorCount throws partway, and out then keeps the bytes already
        // written.
        if (index >= colorCount)
            throw KelvaraError("Color not in color table");
        return static_cast<int>(index);
    };

    output(clearCode);
    // Empty input still yields a valid stream: a clear code and an end code.
    if (count == 0) {
        output(endCode);
        writer.finish();
        return;
    }
    int prefix = checked(indices[0]);
    for (size_t i = 1; i < count; ++i) {
        const int pixel = checked(indices[i]);
        const uint32_t key = StringTable::keyOf(prefix, pixel);
        const int code = table->find(key);
        if (code >= 0) {
            prefix = code;
            continue;
        }
        output(prefix);
        prefix = pixel;
        // When the table is full, the clear code is sent at the current width, which output then
        // resets. The new string is not stored, and coding continues from pixel.
        if (nextCode > kLastCode) {
            output(clearCode);
            table->clear();
            nextCode = firstFree;
        } else {
            table->insert(key, nextCode++);
        }
    }
    output(prefix);
    output(endCode);
    writer.finish();
}
