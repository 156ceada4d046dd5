#include "platform/read_once_file.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Holes are cut in whole blocks; 4 KB divides the block size of the usual
// file systems, which round a partial block by zeroing it instead.
constexpr int64_t kBlock = 4096;

}   // namespace

ReadOnceFile::ReadOnceFile(const QString& path)
    : fd_(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC))
{
}

ReadOnceFile::~ReadOnceFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void ReadOnceFile::readUpTo(int64_t offset)
{
    const int64_t end = offset / kBlock * kBlock;
    if (fd_ < 0 || end <= cut_)
        return;
    if (::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, cut_, end - cut_) != 0) {
        // Not supported here (or the file is gone): stop trying.
        ::close(fd_);
        fd_ = -1;
        return;
    }
    cut_ = end;
}
