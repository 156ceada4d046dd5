#pragma once
// AviCopyWriter: a video-only AVI file made of another AVI file's video
// chunks, each moved as it is stored (RangeCopier), behind a header list
// whose stream header and format are the source's own. Every chunk is known
// before the first is copied, so the whole layout is planned up front:
//
//   RIFF "AVI "  LIST hdrl (avih, LIST strl (strh, strf[, indx])[, LIST odml])
//                LIST movi (00dc ...[, ix00])  idx1
//   RIFF "AVIX"  LIST movi (00dc ..., ix00)     (OpenDML, past 1 GiB)
//   ...
//
// A file that fits in 1 GiB is a plain AVI file with an idx1 index; a larger
// one is cut into RIFF parts of 1 GiB at most, each with its OpenDML
// standard index, found through the super index in the stream header list
// (idx1 covers the first part, for older readers). The first part's header
// is written last: until then the file starts with zero bytes and is never
// taken for a complete one.
#include "platform/media/remux/avi_chunks.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class RangeCopier;

class AviCopyWriter {
public:
    // What common readers expect of a RIFF part at most.
    static constexpr int64_t kPartLimit = int64_t(1) << 30;

    // A file at `fd` (open for writing, empty; not taken over) for the
    // chunks `map.video` of a stream with header `stream`, in RIFF parts of
    // `partLimit` bytes at most. Errors name `name`.
    AviCopyWriter(const AviChunkMap& map, const AviStreamInfo& stream, int fd, QString name,
                  int64_t partLimit = kPartLimit);

    // Whether the file needs OpenDML parts.
    bool extended() const { return parts_.size() > 1; }

    // Copies the next chunks of map.video, in their order, from the source
    // `copier` reads: one chunk, or a run of chunks that lie in the source
    // as they will in this file (stored ids kept, nothing between them), in
    // one copy. Returns how many. Throws KelvaraError on a failed read or
    // write.
    size_t add(RangeCopier& copier);
    // Whether every chunk has been added.
    bool done() const { return next_ == chunks_.size(); }
    // After the last chunk: writes the indexes still due and the header.
    void finish();

private:
    struct Part {
        size_t first = 0;      // first chunk
        size_t count = 0;
        int64_t start = 0;     // where its RIFF header starts
        int64_t moviWord = 0;  // where the "movi" word of its data list is
        int64_t data = 0;      // where its first chunk goes
        int64_t index = 0;     // where its standard index chunk starts (OpenDML)
        int64_t moviEnd = 0;   // where its data list ends (and idx1 starts in the first)
        int64_t end = 0;
    };

    void plan();
    std::vector<Part> cut(int64_t headerSize) const;
    void place(std::vector<Part>& parts, int64_t headerSize) const;
    QByteArray header(const std::vector<Part>& parts) const;
    size_t runEnd(const Part& part) const;
    void writePartHeader(const Part& part);
    void closePart(const Part& part);
    void write(int64_t offset, const QByteArray& bytes);

    const AviChunkList& chunks_;
    mutable AviChunkList::Cursor reader_;   // for the passes over the chunks, one at a time
    QByteArray mainHeader_;
    QByteArray streamHeader_;
    QByteArray format_;
    int fd_;
    QString name_;
    int64_t partLimit_;
    bool odml_ = false;
    std::vector<Part> parts_;
    size_t next_ = 0;      // the next chunk to copy
    size_t part_ = 0;      // the part it goes into
    int64_t cursor_ = 0;   // where it goes
};
