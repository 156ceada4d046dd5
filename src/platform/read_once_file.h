#pragma once
// A scratch file that is read once from start to end and then deleted, such
// as the uncompressed frames waiting for a compression pass. What has been
// read is cut out of the file as the reading goes on, so its pages go back
// to the system at once instead of being written to disk or held in the page
// cache beside the output that is being written from them.
#include <QString>

#include <cstdint>

class ReadOnceFile {
public:
    // Opens `path` for cutting. When it cannot be opened, or the file system
    // cannot cut holes, nothing is cut and reading is unaffected.
    explicit ReadOnceFile(const QString& path);
    ReadOnceFile(const ReadOnceFile&) = delete;
    ReadOnceFile& operator=(const ReadOnceFile&) = delete;
    ~ReadOnceFile();

    // Everything before `offset` has been read and will not be read again.
    // The file keeps its size; the bytes read back as zeros.
    void readUpTo(int64_t offset);

private:
    int fd_ = -1;
    int64_t cut_ = 0;   // bytes already cut, a multiple of the block size
};
