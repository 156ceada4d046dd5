#pragma once
// Our own reading of an AVI file's RIFF structure, for the stream copy: the
// streams as the header list declares them, each with its format block exactly
// as stored, and a walk over every data chunk that proves each one lies inside
// the file. libavformat resynchronises silently over damage; the copy must not.
#include "platform/media/remux/avi_chunk_list.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;

struct AviStreamInfo {
    uint32_t type = 0;   // fccType of the stream header: "vids", "auds", ...
    QByteArray format;   // the "strf" chunk as stored (BITMAPINFOHEADER, WAVEFORMATEX, ...)
    QByteArray header;   // the "strh" chunk as stored
};

// The streams of the first header list, in file order (libavformat numbers
// them the same way). Throws KelvaraError "<path>: <cause>" when the file is
// not an AVI file, its header list is damaged, or its first RIFF chunk claims
// more bytes than the file holds (a truncated file).
std::vector<AviStreamInfo> ReadAviStreams(const QString& path);

// Walks every chunk of every RIFF part ("AVI " and "AVIX") and returns the
// payload bytes of each stream's data chunks (index = stream number, for
// `streamCount` streams). Throws KelvaraError when a chunk runs past its list
// or past the end of the file. A large file has a hundred thousand chunks:
// `goOn` is asked every few thousand, and nullopt returned once it says no.
using ChunkWalkGoOn = std::function<bool()>;
std::optional<std::vector<uint64_t>> MeasureAviStreams(const QString& path, int streamCount,
                                                       const ChunkWalkGoOn& goOn = {});

// The same over an open device; errors name `path`.
std::vector<AviStreamInfo> ReadAviStreams(QIODevice& device, const QString& path);
std::optional<std::vector<uint64_t>> MeasureAviStreams(QIODevice& device, const QString& path, int streamCount,
                                                       const ChunkWalkGoOn& goOn = {});

// Where every chunk of one video and one audio stream lies, for a copy that
// moves the payloads straight from file to file. The lists of chunks are
// mostly in a temporary file: memory does not grow with the file.
struct AviChunkMap {
    QByteArray mainHeader;   // the "avih" chunk as stored
    AviChunkList video;      // in file order
    AviChunkList audio;      // in file order
    uint64_t audioBytes = 0;
    // Every video chunk is a frame ("##dc" or "##db") that an index of the
    // file (idx1 or OpenDML's ix##, each in file order) lists with its
    // key-frame flag, and every audio chunk is a "##wb". Only then can the
    // chunks be copied as they are; otherwise `video` and `audio` may be
    // incomplete.
    bool copyable = false;
};

// The walk of MeasureAviStreams (the same errors, the same questions to
// `goOn`) that also notes each chunk of streams `video` and `audio` (-1:
// none) and the key-frame flags the file's indexes give the video chunks.
std::optional<AviChunkMap> MapAviChunks(QIODevice& device, const QString& path, int video, int audio,
                                        const ChunkWalkGoOn& goOn = {});
