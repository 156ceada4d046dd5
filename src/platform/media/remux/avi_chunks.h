#pragma once
// Our own reading of an AVI file's RIFF structure, for the stream copy: the
// streams as the header list declares them, each with its format block exactly
// as stored, and a walk over every data chunk that proves each one lies inside
// the file. libavformat resynchronises silently over damage; the copy must not.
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
