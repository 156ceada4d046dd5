/*
 * Keeps a growing list of AviChunkRef values while holding at most one block in memory. push_back
 * fills an in-memory tail of kBlockChunks entries. Once the tail is full, it writes the tail as
 * raw bytes to an unnamed temporary file, which is opened the first time it is needed, at an
 * offset given by the block number. readBlock returns either the tail or one spilled block read
 * back with pread. Cursor caches one block, and update in the header rewrites each spilled block
 * in place.
 */
#include "platform/media/remux/avi_chunk_list.h"

#include "platform/error.h"
#include "platform/media/remux/range_copier.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace {

// Blocks go to and from the file as raw bytes, which is only valid for a trivially copyable type.
static_assert(std::is_trivially_copyable_v<AviChunkRef>);
constexpr int64_t kBlockBytes = int64_t(AviChunkList::kBlockChunks * sizeof(AviChunkRef));

[[noreturn]] void fail(int error)
{
    throw KelvaraError(QDir::tempPath() + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

// A file in the temporary folder that has no name, so nothing is left of
// it however the process ends.
int openUnnamedFile()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // These errno values mean unnamed files are not supported here, so a named file is used
    // instead; any other error is thrown.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        fail(errno);
    // A file system without unnamed files: a named one, unlinked at once.
    QByteArray pattern = folder + "/kelvara-chunks-XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        fail(errno);
    ::unlink(pattern.constData());
    return fd;
}

} // namespace

AviChunkList::~AviChunkList()
{
    if (fd_ >= 0)
        ::close(fd_);
}

AviChunkList::AviChunkList(AviChunkList&& other) noexcept
    : tail_(std::move(other.tail_)), spilled_(std::exchange(other.spilled_, 0)), size_(std::exchange(other.size_, 0)),
      fd_(std::exchange(other.fd_, -1))
{
}

AviChunkList& AviChunkList::operator=(AviChunkList&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        tail_ = std::move(other.tail_);
        spilled_ = std::exchange(other.spilled_, 0);
        size_ = std::exchange(other.size_, 0);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void AviChunkList::push_back(const AviChunkRef& chunk)
{
    // The tail spills only when a push finds it full, so after a spill it always holds at least
    // the new chunk.
    if (tail_.size() == kBlockChunks) {
        if (fd_ < 0)
            fd_ = openUnnamedFile();
        writeBlock(spilled_, tail_);
        spilled_ += kBlockChunks;
        tail_.clear();
    }
    tail_.reserve(kBlockChunks);
    tail_.push_back(chunk);
    ++size_;
}

void AviChunkList::writeBlock(size_t first, const std::vector<AviChunkRef>& block)
{
    // For example, first 8192 is block 2 and is written at byte 2 * kBlockBytes.
    WriteFileAt(fd_, QDir::tempPath(), int64_t(first / kBlockChunks) * kBlockBytes,
                reinterpret_cast<const char*>(block.data()), kBlockBytes);
}

void AviChunkList::readBlock(size_t first, std::vector<AviChunkRef>& into) const
{
    if (first >= spilled_) {
        into = tail_;
        return;
    }
    into.resize(kBlockChunks);
    auto* bytes = reinterpret_cast<char*>(into.data());
    // pread may return fewer bytes than asked, so this loops until the whole block is in, retries
    // on EINTR and treats an early end of file as EIO.
    for (int64_t done = 0; done < kBlockBytes;) {
        const ssize_t got = ::pread(fd_, bytes + done, size_t(kBlockBytes - done),
                                    off_t(int64_t(first / kBlockChunks) * kBlockBytes + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            fail(got < 0 ? errno : EIO);
        done += got;
    }
}

const AviChunkRef& AviChunkList::Cursor::operator[](size_t index)
{
    // For example, index 5000 gives first 4096 and entry 904. Because first_ starts at SIZE_MAX,
    // the first call always loads a block.
    const size_t first = index - index % kBlockChunks;
    if (first != first_) {
        list_.readBlock(first, block_);
        first_ = first;
    }
    return block_[index - first];
}
