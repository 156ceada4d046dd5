/*
 * Writes an audio stream into a WAV file in two passes over its start. StartStreaming puts H zero
 * bytes at the head of the pending buffer, and the first flush writes them at offset 0. Receive
 * gathers small samples and writes large ones directly, and ReceiveFrom lets a RangeCopier move
 * bytes. StopStreaming flushes and then overwrites the zeros with the real header. pendingOffset_
 * is always the file offset where the pending buffer's first byte belongs.
 */
#include "avi/wav_sink_filter.h"

#include "platform/error.h"
#include "platform/media/remux/range_copier.h"

#include <QtEndian>

namespace {

constexpr int kMinFormatSize = 14;   // WAVEFORMAT: tag, channels, rate, byte rate, block align
constexpr int64_t kWriteSize = 256 << 10;   // samples are gathered into writes of this size

void append32(QByteArray& bytes, uint32_t value)
{
    uchar word[4];
    qToLittleEndian(value, word);
    bytes.append(reinterpret_cast<const char*>(word), 4);
}

} // namespace

bool WavSinkFilter::CheckInputType(const QByteArray& format)
{
    return format.size() >= kMinFormatSize;
}

bool WavSinkFilter::Fits(const QByteArray& format, uint64_t dataBytes)
{
    // The sum is done in 64 bits, so it cannot wrap. For example, an 18-byte format fits up to
    // 0xFFFFFFFF − 46 data bytes.
    return uint64_t(format.size()) + kHeaderOverhead + dataBytes <= kMaxFileSize;
}

QByteArray WavSinkFilter::Header(const QByteArray& format, uint32_t dataBytes)
{
    const uint32_t headerSize = uint32_t(format.size()) + kHeaderOverhead;
    QByteArray header;
    header.reserve(int(headerSize));
    header.append("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes. With an 18-byte format (H = 46) and
    // 1000 data bytes it is 1038.
    append32(header, dataBytes + headerSize - 8);
    header.append("WAVEfmt ", 8);
    append32(header, uint32_t(format.size()));
    header.append(format);
    header.append("data", 4);
    append32(header, dataBytes);
    return header;
}

WavSinkFilter::WavSinkFilter(QByteArray format, int fd, QString name)
    : format_(std::move(format)), fd_(fd), name_(std::move(name))
{
}

void WavSinkFilter::flush()
{
    WriteFileAt(fd_, name_, pendingOffset_, pending_.constData(), pending_.size());
    pendingOffset_ += pending_.size();
    pending_.resize(0);   // keeps the room reserved: clear() would free it
}

void WavSinkFilter::StartStreaming()
{
    if (!Fits(format_, 0))
        throw KelvaraError(name_ + QStringLiteral(": the audio format block is too large for a WAV file"));
    headerSize_ = uint32_t(format_.size()) + kHeaderOverhead;
    dataBytes_ = 0;
    // The reserved header is the start of the pending data, so it reaches the file with the first
    // flush instead of in a write of its own.
    pending_ = QByteArray(int(headerSize_), '\0');
    pending_.reserve(kWriteSize);
    pendingOffset_ = 0;
}

void WavSinkFilter::checkRoom(int64_t size) const
{
    // The check runs before any write or count change. When it passes, the uint32 additions to
    // dataBytes_ cannot wrap.
    if (uint64_t(headerSize_) + dataBytes_ + uint64_t(size) > kMaxFileSize)
        throw KelvaraError(name_ + QStringLiteral(": the audio is too large for a WAV file (4 GB at most)"));
}

void WavSinkFilter::Receive(const uint8_t* data, int64_t size)
{
    checkRoom(size);
    // When a flush happens here, pending is empty afterwards. A sample of 256 KiB or more then
    // goes straight to pendingOffset_, after everything received before it.
    if (pending_.size() + size > kWriteSize)
        flush();
    if (size >= kWriteSize) {
        WriteFileAt(fd_, name_, pendingOffset_, reinterpret_cast<const char*>(data), size);
        pendingOffset_ += size;
    } else {
        pending_.append(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    dataBytes_ += uint32_t(size);
}

void WavSinkFilter::ReceiveFrom(RangeCopier& copier, int64_t offset, int64_t size)
{
    checkRoom(size);
    // Buffered samples are written first, so the copier's bytes land behind them and arrival order
    // is kept.
    if (!pending_.isEmpty())
        flush();
    copier.copy(offset, fd_, name_, pendingOffset_, size);
    pendingOffset_ += size;
    dataBytes_ += uint32_t(size);
}

void WavSinkFilter::StopStreaming()
{
    // The header goes in last. Until then the file starts with zeros rather than a header that
    // claims a finished file.
    flush();
    const QByteArray header = Header(format_, dataBytes_);
    WriteFileAt(fd_, name_, 0, header.constData(), header.size());
}
