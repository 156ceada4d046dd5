#include "platform/replacing_file.h"

#include "platform/error.h"
#include "platform/output_check.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

namespace {

[[noreturn]] void raise(const QString& path, int error)
{
    throw KelvaraError(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

// Flushes the folder that holds path, so a rename into it survives a power cut.
int syncFolderOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot flush a folder; the rename is all they offer.
    return error == EINVAL ? 0 : error;
}

int renameAndSync(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return errno;
    return syncFolderOf(to);
}

// 0 when `target` (links followed) is missing or a regular file; otherwise
// the error that stands for the refusal in the callers that carry error
// numbers (RequireReplaceable words it for those that raise). Links in a
// loop are refused: renaming over the last one would replace a link. Other
// failures to look are left to the write, which reports them.
int replaceableError(const QString& target)
{
    struct stat info {};
    if (::stat(QFile::encodeName(target).constData(), &info) != 0)
        return errno == ELOOP ? ELOOP : 0;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    return S_ISREG(info.st_mode) ? 0 : EINVAL;
}

// Gives the new file `fd` the owner and permissions of the file it will
// replace, so replacing a private 0600 file does not publish it. A file
// that did not exist gets the usual permissions. Setting the owner needs the
// right to; without it the file is the writer's, as any new file.
void keepModeOf(const QString& target, int fd)
{
    struct stat info {};
    if (::stat(QFile::encodeName(target).constData(), &info) != 0)
        return;
    const bool otherOwner = info.st_uid != ::geteuid() || info.st_gid != ::getegid();
    if (otherOwner && ::fchown(fd, info.st_uid, info.st_gid) != 0) {
        // Not allowed: the new file stays the writer's.
    }
    // After the owner: changing it may clear permission bits.
    ::fchmod(fd, info.st_mode & 0777);
}

void keepModeOf(const QString& target, const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    keepModeOf(target, fd);
    ::close(fd);
}

} // namespace

int SyncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return synced;
}

int PublishFile(const QString& temporaryPath, const QString& finalPath)
{
    const QString target = OutputTarget(finalPath);
    if (const int refused = replaceableError(target); refused != 0)
        return refused;
    keepModeOf(target, temporaryPath);
    // Not half-way when an ending signal removes the temporaries.
    const TemporaryChange publishing;
    if (!publishing.allowed())
        return EINTR;
    const int synced = SyncFile(temporaryPath);
    return synced != 0 ? synced : renameAndSync(temporaryPath, target);
}

ReplacingFile::ReplacingFile(QString finalPath, TemporaryKind kind)
{
    RequireReplaceable(finalPath);
    if (const int error = open(std::move(finalPath), kind); error != 0)
        raise(finalPath_, error);
}

int ReplacingFile::open(QString finalPath, TemporaryKind kind)
{
    finalPath_ = std::move(finalPath);
    if (finalPath_.isEmpty())
        return ENOENT;
    target_ = OutputTarget(finalPath_);
    if (const int refused = replaceableError(target_); refused != 0)
        return refused;
    const QFileInfo target(target_);
    // Listed and made in one step: an ending signal cannot come in between.
    const TemporaryChange creating;
    if (!creating.allowed())
        return EINTR;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = target.absolutePath() + QStringLiteral("/.") + target.fileName() + u'.'
            + QString::number(QRandomGenerator::global()->generate(), 36);
        // Listed before it exists, so that a kill at any moment leaves no file
        // the next start does not know of; unlisted again when taken.
        TemporaryFileEntry listed(candidate, target_, kind);
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            keepModeOf(target_, fd);
            fd_ = fd;
            path_ = candidate;
            listed_ = std::move(listed);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

ReplacingFile::~ReplacingFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!path_.isEmpty())
        QFile::remove(path_);
    listed_.release();
}

void ReplacingFile::write(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    for (qsizetype left = bytes.size(); left > 0;) {
        const ssize_t written = ::write(fd_, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            raise(finalPath_, written < 0 ? errno : EIO);
        data += written;
        left -= written;
    }
}

void ReplacingFile::replace(const QString& finalPath, const QByteArray& bytes)
{
    ReplacingFile file(finalPath);
    file.write(bytes);
    file.commit();
}

void ReplacingFile::commit()
{
    if (const int error = tryCommit(); error != 0)
        raise(finalPath_, error);
}

int ReplacingFile::tryCommit()
{
    if (fd_ >= 0) {
        const int fd = std::exchange(fd_, -1);
        const int synced = ::fsync(fd) == 0 ? 0 : errno;
        // close() reports what the fsync may not: a deferred write error.
        const int closed = ::close(fd) == 0 ? 0 : errno;
        if (synced != 0 || closed != 0)
            return synced != 0 ? synced : closed;
    }
    {
        // Renamed and unlisted in one step: an ending signal sees one or the other.
        const TemporaryChange publishing;
        if (!publishing.allowed())
            return EINTR;
        if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target_).constData()) != 0)
            return errno;
        path_.clear();
        listed_.release();
    }
    return syncFolderOf(target_);
}
