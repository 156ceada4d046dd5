#include "platform/media/remux/range_copier.h"

#include "platform/error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int64_t kBufferSize = 1 << 20;
constexpr int64_t kWriteBackBytes = 32 << 20;

[[noreturn]] void fail(const QString& name, int error)
{
    throw KelvaraError(name + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

[[noreturn]] void endsEarly(const QString& name)
{
    throw KelvaraError(name + QStringLiteral(": the file is truncated or damaged"));
}

// The errors by which copy_file_range says it cannot copy between these two
// files at all, rather than that a copy failed.
bool kernelCannotCopy(int error)
{
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP;
}

} // namespace

void WriteFileAt(int fd, const QString& name, int64_t offset, const char* data, int64_t size)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(size), off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(name, written < 0 ? errno : EIO);
        data += written;
        offset += written;
        size -= written;
    }
}

RangeCopier::RangeCopier(int source, QString sourceName) : source_(source), sourceName_(std::move(sourceName)) {}

void RangeCopier::copy(int64_t from, int target, const QString& targetName, int64_t to, int64_t size)
{
    const int64_t total = size;
    if (size > 0 && inKernel_ && !copyInKernel(from, target, targetName, to, size))
        inKernel_ = false;
    if (size > 0)
        copyThroughBuffer(from, target, targetName, to, size);
    startWriteBack(target, total);
}

void RangeCopier::startWriteBack(int target, int64_t size)
{
    auto found = std::find_if(unflushed_.begin(), unflushed_.end(),
                              [target](const Unflushed& entry) { return entry.target == target; });
    if (found == unflushed_.end())
        found = unflushed_.insert(unflushed_.end(), Unflushed{target, 0});
    found->bytes += size;
    if (found->bytes < kWriteBackBytes)
        return;
    found->bytes = 0;
    // Only a hint: a write that fails is reported by the flush that publishes the file.
    ::sync_file_range(target, 0, 0, SYNC_FILE_RANGE_WRITE);
}

// Copies what the kernel will; false (with the offsets and size of what is
// left) when it cannot copy between these files.
bool RangeCopier::copyInKernel(int64_t& from, int target, const QString& targetName, int64_t& to, int64_t& size)
{
    while (size > 0) {
        loff_t in = from;
        loff_t out = to;
        const ssize_t copied = ::copy_file_range(source_, &in, target, &out, size_t(size), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && kernelCannotCopy(errno) && size > 0)
            return false;
        if (copied < 0)
            fail(targetName, errno);
        if (copied == 0)
            endsEarly(sourceName_);
        from += copied;
        to += copied;
        size -= copied;
    }
    return true;
}

void RangeCopier::read(int64_t from, char* into, int64_t size)
{
    while (size > 0) {
        const ssize_t got = ::pread(source_, into, size_t(size), off_t(from));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(sourceName_, errno);
        if (got == 0)
            endsEarly(sourceName_);
        into += got;
        from += got;
        size -= got;
    }
}

void RangeCopier::copyThroughBuffer(int64_t from, int target, const QString& targetName, int64_t to, int64_t size)
{
    if (buffer_.isEmpty())
        buffer_.resize(kBufferSize);
    while (size > 0) {
        const int64_t step = std::min(size, kBufferSize);
        read(from, buffer_.data(), step);
        WriteFileAt(target, targetName, to, buffer_.constData(), step);
        from += step;
        to += step;
        size -= step;
    }
}
