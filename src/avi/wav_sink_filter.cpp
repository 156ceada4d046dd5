#include "avi/wav_sink_filter.h"

#include "platform/error.h"

#include <QFileDevice>
#include <QtEndian>

namespace {

constexpr int kMinFormatSize = 14;   // WAVEFORMAT: tag, channels, rate, byte rate, block align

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
    return uint64_t(format.size()) + kHeaderOverhead + dataBytes <= kMaxFileSize;
}

QByteArray WavSinkFilter::Header(const QByteArray& format, uint32_t dataBytes)
{
    const uint32_t headerSize = uint32_t(format.size()) + kHeaderOverhead;
    QByteArray header;
    header.reserve(int(headerSize));
    header.append("RIFF", 4);
    append32(header, dataBytes + headerSize - 8);
    header.append("WAVEfmt ", 8);
    append32(header, uint32_t(format.size()));
    header.append(format);
    header.append("data", 4);
    append32(header, dataBytes);
    return header;
}

WavSinkFilter::WavSinkFilter(QByteArray format, QFileDevice& file, QString name)
    : format_(std::move(format)), file_(file), name_(std::move(name))
{
}

void WavSinkFilter::fail() const
{
    throw KelvaraError(name_ + QStringLiteral(": ") + file_.errorString());
}

void WavSinkFilter::StartStreaming()
{
    if (!Fits(format_, 0))
        throw KelvaraError(name_ + QStringLiteral(": the audio format block is too large for a WAV file"));
    headerSize_ = uint32_t(format_.size()) + kHeaderOverhead;
    dataBytes_ = 0;
    if (!file_.seek(0) || file_.write(QByteArray(int(headerSize_), '\0')) != headerSize_)
        fail();
}

void WavSinkFilter::Receive(const uint8_t* data, int64_t size)
{
    if (uint64_t(headerSize_) + dataBytes_ + uint64_t(size) > kMaxFileSize)
        throw KelvaraError(name_ + QStringLiteral(": the audio is too large for a WAV file (4 GB at most)"));
    if (file_.write(reinterpret_cast<const char*>(data), size) != size)
        fail();
    dataBytes_ += uint32_t(size);
}

void WavSinkFilter::StopStreaming()
{
    const QByteArray header = Header(format_, dataBytes_);
    if (!file_.seek(0) || file_.write(header) != header.size() || !file_.flush())
        fail();
}
