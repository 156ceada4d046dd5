#pragma once
// RangeCopier: moves byte ranges of one open file into others at chosen
// offsets without passing them through this process where the kernel can
// (copy_file_range), and by reading and writing where it cannot (another
// file system, an old kernel). Every few tens of megabytes it has the
// kernel start writing a target out, so the disk works while the copy goes
// on and the flush before publishing finds little left to do.
//
// A source of many small chunks costs one system call per chunk that way.
// In block mode small ranges are served from a window of the source read in
// large sequential blocks instead, and held back as pieces of a gathered
// write per target: the ranges that follow each other in a target go out in
// one pwritev when the window moves on, the target's next range is not
// adjacent, or flush() is called. Large ranges are still moved by the
// kernel. Memory stays fixed: one window, one small buffer of bytes written
// from memory.
// Not thread-safe.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <sys/uio.h>
#include <vector>

class RangeCopier {
public:
    enum class Mode { Ranges, Blocks };

    // Reads from the file open at `source` (not taken over); errors name `sourceName`.
    RangeCopier(int source, QString sourceName, Mode mode = Mode::Ranges);

    // Whether writes may be held back until flush().
    bool gathers() const { return mode_ == Mode::Blocks; }

    // Copies `size` bytes at `from` in the source to `to` in the file open
    // for writing at `target`. Throws KelvaraError "<targetName>: <cause>"
    // for a failed write, "<sourceName>: <cause>" for a failed read or a
    // source that ends early. In block mode the write of a small range may
    // happen, and fail, at a later call.
    void copy(int64_t from, int target, const QString& targetName, int64_t to, int64_t size);
    // Writes `size` bytes of `data` (copied, so it need not live on) at `to`
    // in `target`; held back like copy() in block mode.
    void write(int target, const QString& targetName, int64_t to, const char* data, int64_t size);
    // Reads `size` bytes at `from` in the source into `into`; the same
    // errors for a failed read or a source that ends early.
    void read(int64_t from, char* into, int64_t size);
    // Writes out everything held back; due before a target is finished.
    void flush();
    // Small reads for someone else from the block mode's window: true when
    // it holds the `size` bytes at `from` or, with `load` (the copy reads
    // there next), once it has been moved there. False in range mode.
    // Throws like read().
    bool lend(int64_t from, char* into, int64_t size, bool load);

private:
    // Pieces of one target that follow each other from `start` to `end`.
    struct Gather {
        int target;
        QString name;
        int64_t start = 0;
        int64_t end = 0;
        std::vector<iovec> pieces;
    };

    bool copyInKernel(int64_t& from, int target, const QString& targetName, int64_t& to, int64_t& size);
    void copyThroughBuffer(int64_t from, int target, const QString& targetName, int64_t to, int64_t size);
    void startWriteBack(int target, int64_t size);
    const char* inWindow(int64_t from, int64_t size);
    void gather(int target, const QString& targetName, int64_t to, const char* data, int64_t size);
    void writeOut(Gather& gather);

    int source_;
    QString sourceName_;
    Mode mode_;
    bool inKernel_ = true;   // until the kernel says it cannot
    QByteArray buffer_;
    struct Unflushed {
        int target;
        int64_t bytes;
    };
    std::vector<Unflushed> unflushed_;   // bytes copied since each target's last write-back
    std::vector<char> window_;           // block mode: the source from windowStart_
    int64_t windowStart_ = 0;
    int64_t windowBytes_ = 0;
    std::vector<char> side_;             // block mode: bytes written from memory, until flushed
    size_t sideUsed_ = 0;
    std::vector<Gather> gathers_;
};

// Writes all of `size` bytes at `offset` of the file open at `fd`. Throws
// KelvaraError "<name>: <cause>".
void WriteFileAt(int fd, const QString& name, int64_t offset, const char* data, int64_t size);
// The same for `pieces` written one after another from `offset` (changed as
// they are written).
void WriteFileAt(int fd, const QString& name, int64_t offset, std::vector<iovec>& pieces);
