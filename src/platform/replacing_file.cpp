#include "platform/replacing_file.h"

#include "platform/error.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <utility>
#include <unistd.h>

namespace {

[[noreturn]] void raise(const QString& path, int error)
{
    throw KelvaraError(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

ReplacingFile::ReplacingFile(QString finalPath)
{
    if (const int error = open(std::move(finalPath)); error != 0)
        raise(finalPath_, error);
}

int ReplacingFile::open(QString finalPath)
{
    finalPath_ = std::move(finalPath);
    if (finalPath_.isEmpty())
        return ENOENT;
    const QFileInfo target(finalPath_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = target.absolutePath() + QStringLiteral("/.") + target.fileName() + u'.'
            + QString::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            path_ = candidate;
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
}

void ReplacingFile::commit()
{
    if (const int error = tryCommit(); error != 0)
        raise(finalPath_, error);
}

int ReplacingFile::tryCommit()
{
    if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0)
        return errno;
    if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(finalPath_).constData()) != 0)
        return errno;
    path_.clear();
    return 0;
}
