#pragma once
// AviStreamCopy: the remultiplexing service of the AVI splitter. It copies the
// first video stream of an AVI file into a new video-only AVI file (same codec
// tag, frame rate, frames, key-frame flags, a fresh index) and hands the
// first audio stream's packets, unchanged and in file order, to whoever
// frames them. Nothing is decoded.
//
// Where the file's indexes account for every chunk of the two streams, the
// chunks are moved from file to file as stored (AviCopyWriter, RangeCopier):
// by the kernel, or, when most are small, read in large blocks and written
// in gathered writes, each chunk header proved against the index from the
// bytes the copy reads (AviChunkCheck). Indexes that do not plainly account
// for them are settled by a walk over every chunk first; any other file goes
// through libavformat's demuxer and muxer, packet by packet.
// The demuxer, which holds an index of every packet in memory, is opened
// only then. A file cut short (its last RIFF part runs past its end) gives
// the chunks it holds whole, whichever way they are copied.
//
// Not thread-safe: one thread opens it, one thread (that one or another,
// afterwards) runs copy().
#include "platform/progress.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class RangeCopier;

class AviStreamCopy {
public:
    // Receives the audio packets in order, either as bytes or as ranges of
    // the source file; may throw KelvaraError to end the copy.
    class AudioSink {
    public:
        virtual ~AudioSink() = default;
        virtual void receive(const uint8_t* data, int64_t size) = 0;
        virtual void receiveFrom(RangeCopier& source, int64_t offset, int64_t size) = 0;
    };

    // Opens `source` and reads its header list. Throws KelvaraError naming
    // the file when it is missing, not an AVI file, truncated or damaged
    // (damage past the header list shows in checkChunks() or copy()).
    explicit AviStreamCopy(const QString& source);
    ~AviStreamCopy();
    AviStreamCopy(const AviStreamCopy&) = delete;
    AviStreamCopy& operator=(const AviStreamCopy&) = delete;

    const QString& source() const;
    bool hasVideo() const;
    bool hasAudio() const;
    // The video stream's length in media time: its frames at its frame rate
    // as the stream header gives them (0 without video or when the file
    // does not say).
    int64_t duration() const;
    // The audio stream's format as a WAVEFORMATEX: the format block as
    // stored, with any extra bytes it carries. A shorter WAVEFORMAT or
    // PCMWAVEFORMAT (PCM streams often store one) is completed to the 18
    // bytes of a WAVEFORMATEX without extra bytes; a block too short even for
    // a WAVEFORMAT is returned as it is.
    QByteArray audioFormat() const;

    // Finds where the chunks lie, for copy(), before anything is written,
    // and returns the audio stream's payload bytes; nullopt when `report`
    // (asked now and then with no progress made) says to stop. Where the
    // file's indexes account plainly for both streams the chunks are taken
    // from them, in a few reads, and copy() proves every chunk header as it
    // reads the source (throwing AviIndexMismatch where they differ);
    // otherwise every chunk is walked here. Throws KelvaraError when a chunk
    // runs past its list or past the end of the file (other than where a
    // source cut short ends), or when no video frame is found in a source
    // that is cut short or whose stream header counts frames.
    std::optional<uint64_t> checkChunks(const ProgressReport& report);

    // Writes the video stream into a new AVI file at `videoPath`, empty and
    // open for writing at `videoFd` (not taken over; errors name
    // `videoName`), and gives each audio packet to `audio` when one is set.
    // Progress: media time of the video written, of duration(). Returns false
    // when the report asked to stop; throws KelvaraError on a failed read or
    // write. The video file is complete when it returns true.
    bool copy(const QString& videoPath, int videoFd, const QString& videoName, AudioSink* audio,
              const ProgressReport& report);
    // Whether copy() moves the chunks as stored (known after checkChunks).
    bool copiesChunks() const;
    // After copy() returned true, for a source cut short (a recording whose
    // writer was stopped, of which copy() took the chunks it holds whole):
    // the media time where the video written ends. nullopt for a whole file.
    std::optional<int64_t> cutOffAt() const;
    // After copy() threw AviIndexMismatch: from now on checkChunks() walks
    // every chunk rather than planning the copy from the file's indexes.
    // False when it did so already.
    bool distrustIndexes();

    // How copy() reads chunks it moves as stored: in large blocks of the
    // source, gathering each output's pieces into few writes, or chunk by
    // chunk. Chosen by default from the chunks' sizes (blocks when most are
    // small); both give the same files.
    enum class ChunkReads { Chosen, Blocks, Ranges };
    void setChunkReads(ChunkReads reads);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
