#pragma once
// Our own reading of an AVI file's RIFF structure, for the stream copy: the
// streams as the header list declares them, each with its format block exactly
// as stored, and a walk over every data chunk that proves each one lies inside
// the file, either before the copy or, where the file's indexes give the
// chunks, alongside it. libavformat resynchronises silently over damage; the
// copy must not.
#include "platform/error.h"
#include "platform/media/remux/avi_chunk_list.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

struct AviStreamInfo {
    uint32_t type = 0;   // fccType of the stream header: "vids", "auds", ...
    QByteArray format;   // the "strf" chunk as stored (BITMAPINFOHEADER, WAVEFORMATEX, ...)
    QByteArray header;   // the "strh" chunk as stored
    QByteArray superIndex;   // the OpenDML "indx" chunk as stored, when there is one
};

// The streams of the first header list, in file order (libavformat numbers
// them the same way). Throws KelvaraError "<path>: <cause>" when the file is
// not an AVI file, or its header list is damaged or cut short.
//
// A file cut short (a recording whose writer was stopped: its last RIFF
// part runs past the end of the file) is read as far as it goes: its lists
// end where the file does, and the chunk the cut leaves half there, if of a
// kind a data list holds, is left out. The walks below do the same; a
// chunk that runs past its list anywhere else is damage.
std::vector<AviStreamInfo> ReadAviStreams(const QString& path);

// The first stream of `type` ("vids", "auds", ...), -1 when there is none.
int FirstAviStream(const std::vector<AviStreamInfo>& streams, const char (&type)[5]);

// Walks every chunk of every RIFF part ("AVI " and "AVIX") and returns the
// payload bytes of each stream's data chunks (index = stream number, for
// `streamCount` streams). A data list whose size is too small runs on over
// the data chunks that follow it at the top level of its part. Throws
// KelvaraError when a chunk runs past its list or past the end of the file. A large file has a hundred thousand chunks:
// `goOn` is asked every few thousand, and nullopt returned once it says no.
using ChunkWalkGoOn = std::function<bool()>;
std::optional<std::vector<uint64_t>> MeasureAviStreams(const QString& path, int streamCount,
                                                       const ChunkWalkGoOn& goOn = {});

// The same over an open device; errors name `path`.
std::vector<AviStreamInfo> ReadAviStreams(QIODevice& device, const QString& path);
std::optional<std::vector<uint64_t>> MeasureAviStreams(QIODevice& device, const QString& path, int streamCount,
                                                       const ChunkWalkGoOn& goOn = {});

// Where the chunks of a "movi" list lie: from `begin` to `end`.
struct AviDataList {
    int64_t begin = 0;
    int64_t end = 0;
};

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
    // Set when the lists come from the file's indexes (PlanAviChunks), not
    // from a walk over its chunks: the chunks are then proved as the copy
    // reads them (AviChunkCheck), over these lists in file order.
    bool fromIndexes = false;
    std::vector<AviDataList> dataLists;
    // -1 for a whole file. For a file cut short: no chunk of the lists
    // passes this offset, and the chunk the cut left half there (as far as
    // the walk went) starts at it.
    int64_t cutAt = -1;
};

// The walk of MeasureAviStreams (the same errors, the same questions to
// `goOn`) that also notes each chunk of streams `video` and `audio` (-1:
// none) and the key-frame flags the file's indexes give the video chunks.
std::optional<AviChunkMap> MapAviChunks(QIODevice& device, const QString& path, int video, int audio,
                                        const ChunkWalkGoOn& goOn = {});

// The map as the file's indexes give it, from a few large reads however many
// chunks there are: for each stream the OpenDML standard indexes its super
// index names, or else idx1 when the file is one RIFF part. nullopt when the
// indexes do not plainly account for the two streams (missing, entries out
// of order, overlapping or outside the data lists, chunks of other kinds):
// the walk decides those files. Throws KelvaraError as MapAviChunks does when
// a RIFF part or one of its top-level chunks runs past its end.
std::optional<AviChunkMap> PlanAviChunks(QIODevice& device, const QString& path,
                                         const std::vector<AviStreamInfo>& streams, int video, int audio);

// Raised by AviChunkCheck when a chunk of the two streams is not where or
// what the indexes said; the file may still be copied by walking it.
class AviIndexMismatch : public KelvaraError {
public:
    using KelvaraError::KelvaraError;
};

// The walk of MapAviChunks over a map planned from the indexes, done as the
// copy goes: every chunk of the data lists in file order, each of streams
// `video` and `audio` compared with the next of its list, until all are
// found. Throws KelvaraError when a chunk runs past its list or the end of
// the file, AviIndexMismatch when the chunks and the lists differ.
class AviChunkCheck {
public:
    // Bytes the copy holds already: true when it put `size` bytes at
    // `offset` into `into`. `ahead`: the copy reads there next, so it may
    // read them now, for both.
    using Lender = std::function<bool(int64_t offset, void* into, int64_t size, bool ahead)>;

    AviChunkCheck(QIODevice& device, const QString& path, const AviChunkMap& map, int video, int audio,
                  Lender lender = {});
    ~AviChunkCheck();
    AviChunkCheck(const AviChunkCheck&) = delete;
    AviChunkCheck& operator=(const AviChunkCheck&) = delete;

    // Checks every chunk that starts at `offset` or before.
    void upTo(int64_t offset, bool ahead);
    // Checks the rest; throws unless every chunk of the lists was found.
    void finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};
