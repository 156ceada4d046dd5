#include "gif/gif_lzw_decoder.h"

#include <algorithm>

int GifSubBlocks::next()
{
    while (blockLeft_ == 0) {
        if (ended_)
            return kEnd;
        if (position_ >= size_)
            return kTruncated;
        blockLeft_ = data_[position_++];
        if (blockLeft_ == 0) {
            ended_ = true;
            return kEnd;
        }
    }
    if (position_ >= size_)
        return kTruncated;
    --blockLeft_;
    return data_[position_++];
}

bool GifSubBlocks::skipRest()
{
    while (!ended_) {
        if (size_ - position_ < blockLeft_) {
            position_ = size_;
            return false;
        }
        position_ += blockLeft_;
        blockLeft_ = 0;
        if (position_ >= size_)
            return false;
        blockLeft_ = data_[position_++];
        ended_ = blockLeft_ == 0;
    }
    return true;
}

GifLzwDecoder::GifLzwDecoder(int minCodeSize, GifSubBlocks& blocks)
    : blocks_(blocks), minCodeSize_(minCodeSize), clear_(1 << minCodeSize)
{
    reset();
}

void GifLzwDecoder::reset()
{
    next_ = clear_ + 2;
    width_ = minCodeSize_ + 1;
    previous_ = -1;
}

size_t GifLzwDecoder::read(uint8_t* out, size_t count)
{
    size_t done = 0;
    while (status_ == Status::Ok && done < count) {
        if (pending_ > 0) {
            const size_t take = std::min(pending_, count - done);
            for (size_t i = 0; i < take; ++i)
                out[done++] = stack_[--pending_];
            continue;
        }
        int code = 0;
        status_ = readCode(code);
        if (status_ != Status::Ok)
            break;
        if (code == clear_)
            reset();
        else if (code == clear_ + 1)
            status_ = Status::EndOfData;
        else
            status_ = expand(code);
    }
    return done;
}

GifLzwDecoder::Status GifLzwDecoder::readCode(int& code)
{
    while (bitCount_ < width_) {
        const int byte = blocks_.next();
        if (byte == GifSubBlocks::kEnd)
            return Status::EndOfData;
        if (byte == GifSubBlocks::kTruncated)
            return Status::Truncated;
        bits_ |= uint32_t(byte) << bitCount_;
        bitCount_ += 8;
    }
    code = int(bits_ & ((1u << width_) - 1));
    bits_ >>= width_;
    bitCount_ -= width_;
    return Status::Ok;
}

// Puts the string of `code` on the stack and adds the table entry it
// completes. Literals above 255 (code sizes 9..11) keep their low byte, as
// every browser's 8-bit suffix table does.
GifLzwDecoder::Status GifLzwDecoder::expand(int code)
{
    const bool repeat = code == next_; // the string of the previous code plus its own first pixel
    if (code > next_ || (repeat && previous_ < 0))
        return Status::Invalid;
    size_t length = 0;
    int walk = code;
    if (repeat) {
        stack_[length++] = firstOfPrevious_;
        walk = previous_;
    }
    while (walk > clear_) {
        stack_[length++] = suffix_[size_t(walk)];
        walk = prefix_[size_t(walk)];
    }
    stack_[length++] = uint8_t(walk);
    const uint8_t first = stack_[length - 1];
    if (previous_ >= 0 && next_ < kTableSize) {
        prefix_[size_t(next_)] = uint16_t(previous_);
        suffix_[size_t(next_)] = first;
        ++next_;
    }
    // Checked after every code, the first after a clear included, as giflib
    // does: only a minimum code size of 1 notices the difference.
    if (next_ >= (1 << width_) && width_ < 12)
        ++width_;
    previous_ = code;
    firstOfPrevious_ = first;
    pending_ = length;
    return Status::Ok;
}
