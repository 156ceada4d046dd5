#pragma once
// GIF LZW decompression of one frame's image data, read straight from the
// file's sub-blocks. Minimum code sizes 1..11 are accepted (codes up to 12
// bits), as browsers accept them; giflib stops at 8. The decoder holds a
// fixed 4096-entry table and never allocates from what the file says; every
// call reads at most what the caller asks for, so a hostile stream can
// neither loop forever nor grow memory.
#include <array>
#include <cstddef>
#include <cstdint>

// The data sub-blocks of one frame (length byte, that many bytes, ... then a
// zero length), read byte by byte from a buffer that may end too early.
class GifSubBlocks {
public:
    GifSubBlocks(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    enum : int { kEnd = -1, kTruncated = -2 };
    // The next data byte, kEnd after the terminating zero-length block, or
    // kTruncated when the buffer ends first.
    int next();
    // Skips whatever is left up to and including the terminator; false when
    // the buffer ends first.
    bool skipRest();
    // Bytes consumed so far.
    size_t position() const { return position_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    size_t blockLeft_ = 0;
    bool ended_ = false;
};

class GifLzwDecoder {
public:
    static constexpr int kMaxMinCodeSize = 11;
    static bool validMinCodeSize(int size) { return size >= 1 && size <= kMaxMinCodeSize; }

    // `minCodeSize` must be valid (see validMinCodeSize).
    GifLzwDecoder(int minCodeSize, GifSubBlocks& blocks);

    enum class Status {
        Ok,         // `count` indices written
        EndOfData,  // the end code or the last sub-block came first
        Invalid,    // a code that is neither in the table nor the next one
        Truncated,  // the file ended inside the data
    };
    // Writes up to `count` colour indices and returns how many; fewer only
    // once status() is no longer Ok, and from then on none.
    size_t read(uint8_t* out, size_t count);
    Status status() const { return status_; }

private:
    static constexpr int kTableSize = 4096;

    void reset();
    Status readCode(int& code);
    Status expand(int code);

    GifSubBlocks& blocks_;
    int minCodeSize_;
    int clear_;
    int next_ = 0;
    int width_ = 0;
    int previous_ = -1;
    uint8_t firstOfPrevious_ = 0;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    Status status_ = Status::Ok;
    std::array<uint16_t, kTableSize> prefix_{};
    std::array<uint8_t, kTableSize> suffix_{};
    // The string of the last code, last pixel first; pending_ pixels of it
    // are still to be handed out.
    std::array<uint8_t, kTableSize + 1> stack_{};
    size_t pending_ = 0;
};
