#include "platform/media/remux/range_copier.h"

#include "platform/error.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int64_t kBufferSize = 1 << 20;
constexpr int64_t kWriteBackBytes = 32 << 20;
// Block mode: the window read in one go, the ranges that go through it (a
// larger one is moved by the kernel), and the room for bytes from memory.
// The window is small enough to stay in the processor's cache between the
// read and the writes that copy it out again: with 4 MiB the writes took
// twice the time.
constexpr int64_t kWindowSize = 512 << 10;
constexpr int64_t kSmallRange = 256 << 10;
constexpr size_t kSideSize = 64 << 10;
constexpr size_t kMaxPieces = IOV_MAX;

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

void WriteFileAt(int fd, const QString& name, int64_t offset, std::vector<iovec>& pieces)
{
    for (size_t first = 0; first < pieces.size();) {
        const int count = int(std::min(pieces.size() - first, kMaxPieces));
        ssize_t written = ::pwritev(fd, pieces.data() + first, count, off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(name, written < 0 ? errno : EIO);
        offset += written;
        // Past the pieces written whole; into the one written in part.
        for (; first < pieces.size() && size_t(written) >= pieces[first].iov_len; ++first)
            written -= ssize_t(pieces[first].iov_len);
        if (written > 0) {
            pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + written;
            pieces[first].iov_len -= size_t(written);
        }
    }
}

RangeCopier::RangeCopier(int source, QString sourceName, Mode mode)
    : source_(source), sourceName_(std::move(sourceName)), mode_(mode)
{
    if (mode_ != Mode::Blocks)
        return;
    window_.resize(kWindowSize);
    side_.resize(kSideSize);
    // Only a hint: a larger read-ahead.
    ::posix_fadvise(source_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

void RangeCopier::copy(int64_t from, int target, const QString& targetName, int64_t to, int64_t size)
{
    if (gathers() && size > 0 && size < kSmallRange) {
        gather(target, targetName, to, inWindow(from, size), size);
        return;
    }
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

void RangeCopier::write(int target, const QString& targetName, int64_t to, const char* data, int64_t size)
{
    if (!gathers() || size > int64_t(kSideSize) / 4) {
        WriteFileAt(target, targetName, to, data, size);
        return;
    }
    if (sideUsed_ + size_t(size) > side_.size())
        flush();
    char* kept = side_.data() + sideUsed_;
    std::memcpy(kept, data, size_t(size));
    sideUsed_ += size_t(size);
    gather(target, targetName, to, kept, size);
}

// Where the window holds the range, moving it there (one read from `from`
// on) when it does not. What was held back is written out first: it may
// point into the window.
const char* RangeCopier::inWindow(int64_t from, int64_t size)
{
    if (from < windowStart_ || from + size > windowStart_ + windowBytes_) {
        flush();
        windowStart_ = from;
        windowBytes_ = 0;
        while (windowBytes_ < kWindowSize) {
            const ssize_t got = ::pread(source_, window_.data() + windowBytes_, size_t(kWindowSize - windowBytes_),
                                        off_t(from + windowBytes_));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                fail(sourceName_, errno);
            if (got == 0)
                break;
            windowBytes_ += got;
        }
        if (windowBytes_ < size)
            endsEarly(sourceName_);
    }
    return window_.data() + (from - windowStart_);
}

// Adds a piece to the target's gathered write, writing out what it held
// first when the piece does not follow it.
void RangeCopier::gather(int target, const QString& targetName, int64_t to, const char* data, int64_t size)
{
    auto found = std::find_if(gathers_.begin(), gathers_.end(),
                              [target](const Gather& gather) { return gather.target == target; });
    if (found == gathers_.end())
        found = gathers_.insert(gathers_.end(), Gather{target, targetName, 0, 0, {}});
    Gather& pending = *found;
    if (!pending.pieces.empty() && (to != pending.end || pending.pieces.size() == kMaxPieces))
        writeOut(pending);
    if (pending.pieces.empty())
        pending.start = pending.end = to;
    iovec* last = pending.pieces.empty() ? nullptr : &pending.pieces.back();
    if (last && static_cast<const char*>(last->iov_base) + last->iov_len == data)
        last->iov_len += size_t(size);   // the window holds them side by side
    else
        pending.pieces.push_back(iovec{const_cast<char*>(data), size_t(size)});
    pending.end += size;
}

void RangeCopier::writeOut(Gather& gather)
{
    if (gather.pieces.empty())
        return;
    const int64_t bytes = gather.end - gather.start;
    WriteFileAt(gather.target, gather.name, gather.start, gather.pieces);
    gather.pieces.clear();
    gather.start = gather.end;
    startWriteBack(gather.target, bytes);
}

void RangeCopier::flush()
{
    for (Gather& gather : gathers_)
        writeOut(gather);
    sideUsed_ = 0;
}

bool RangeCopier::lend(int64_t from, char* into, int64_t size, bool load)
{
    const bool held = from >= windowStart_ && from + size <= windowStart_ + windowBytes_;
    if (!gathers() || size <= 0 || size >= kSmallRange || !(held || load))
        return false;
    std::memcpy(into, inWindow(from, size), size_t(size));
    return true;
}

void RangeCopier::read(int64_t from, char* into, int64_t size)
{
    if (gathers() && size > 0 && size < kSmallRange) {
        std::memcpy(into, inWindow(from, size), size_t(size));
        return;
    }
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
