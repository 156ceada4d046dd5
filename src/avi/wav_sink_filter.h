#pragma once
// WavSinkFilter: frames an audio stream, as it arrives (PCM, MPEG layer 3,
// ADPCM, ...), in a RIFF WAVE file. Every sample is written unchanged behind
// space reserved for the header; when streaming stops the header is written
// at the start of the file:
//
//   offset   size  content            (F = format size, D = data bytes, H = F + 28)
//   0        4     "RIFF"
//   4        4     D + H - 8
//   8        4     "WAVE"
//   12       4     "fmt "
//   16       4     F
//   20       F     the stream's own WAVEFORMATEX, extra bytes included
//   20 + F   4     "data"
//   24 + F   4     D
//   28 + F   D     the samples in arrival order (no pad byte, no other chunk)
//
// All numbers are 32-bit little-endian, so the file ends at 4 GiB - 1 bytes.
// Until StopStreaming the header is H zero bytes, so an interrupted file is
// never mistaken for a complete one. Samples are gathered into large writes.
// Not thread-safe; one thread streams.
#include <QByteArray>
#include <QString>
#include <cstdint>

class RangeCopier;

class WavSinkFilter {
public:
    static constexpr uint32_t kHeaderOverhead = 28;
    static constexpr uint64_t kMaxFileSize = 0xFFFFFFFFu;

    // Whether `format` can describe audio: a WAVEFORMAT has 14 bytes at least.
    static bool CheckInputType(const QByteArray& format);
    // Whether `dataBytes` of audio in this format fit the 32-bit sizes.
    static bool Fits(const QByteArray& format, uint64_t dataBytes);
    // The header for `dataBytes` of audio (H bytes).
    static QByteArray Header(const QByteArray& format, uint32_t dataBytes);

    // Writes into the file open for writing at `fd` (not taken over); errors
    // name `name`.
    WavSinkFilter(QByteArray format, int fd, QString name);

    uint32_t headerSize() const { return headerSize_; }
    uint32_t dataBytes() const { return dataBytes_; }

    // Resets the counters and reserves the header's space at the file start.
    void StartStreaming();
    // Writes one sample behind the ones before it. A sample that would take
    // the file past 4 GiB - 1 bytes raises KelvaraError and leaves the data
    // bytes as they were; so does a failed write.
    void Receive(const uint8_t* data, int64_t size);
    // The same for a sample still in its file: `size` bytes at `offset` of
    // the source `copier` reads, handed to it to move (or to gather into a
    // later write: see RangeCopier).
    void ReceiveFrom(RangeCopier& copier, int64_t offset, int64_t size);
    // Writes out what is buffered and the header for the samples received.
    void StopStreaming();

private:
    void checkRoom(int64_t size) const;
    void flush();

    QByteArray format_;
    int fd_;
    QString name_;
    uint32_t headerSize_ = 0;
    uint32_t dataBytes_ = 0;
    QByteArray pending_;        // samples not yet written
    int64_t pendingOffset_ = 0; // where they go
};
