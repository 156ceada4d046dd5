#pragma once
// RangeCopier: moves byte ranges of one open file into others at chosen
// offsets without passing them through this process where the kernel can
// (copy_file_range), and by reading and writing where it cannot (another
// file system, an old kernel). Every few tens of megabytes it has the
// kernel start writing a target out, so the disk works while the copy goes
// on and the flush before publishing finds little left to do.
// Not thread-safe.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class RangeCopier {
public:
    // Reads from the file open at `source` (not taken over); errors name `sourceName`.
    RangeCopier(int source, QString sourceName);

    // Copies `size` bytes at `from` in the source to `to` in the file open
    // for writing at `target`. Throws KelvaraError "<targetName>: <cause>"
    // for a failed write, "<sourceName>: <cause>" for a failed read or a
    // source that ends early.
    void copy(int64_t from, int target, const QString& targetName, int64_t to, int64_t size);
    // Reads `size` bytes at `from` in the source into `into`; the same
    // errors for a failed read or a source that ends early.
    void read(int64_t from, char* into, int64_t size);

private:
    bool copyInKernel(int64_t& from, int target, const QString& targetName, int64_t& to, int64_t& size);
    void copyThroughBuffer(int64_t from, int target, const QString& targetName, int64_t to, int64_t size);
    void startWriteBack(int target, int64_t size);

    int source_;
    QString sourceName_;
    bool inKernel_ = true;   // until the kernel says it cannot
    QByteArray buffer_;
    struct Unflushed {
        int target;
        int64_t bytes;
    };
    std::vector<Unflushed> unflushed_;   // bytes copied since each target's last write-back
};

// Writes all of `size` bytes at `offset` of the file open at `fd`. Throws
// KelvaraError "<name>: <cause>".
void WriteFileAt(int fd, const QString& name, int64_t offset, const char* data, int64_t size);
