/*
 * Checks with stat, following links, that a path names a regular file, and throws KelvaraError
 * naming the path and cause otherwise.
 */
#include "platform/regular_file.h"

#include "platform/error.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

void RequireRegularFile(const QString& path)
{
    const auto fail = [&path](const QString& cause) { throw KelvaraError(path + QStringLiteral(": ") + cause); };
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    // A directory is reported in the system's own EISDIR wording.
    if (S_ISDIR(info.st_mode))
        fail(QString::fromLocal8Bit(std::strerror(EISDIR)));
    if (!S_ISREG(info.st_mode))
        fail(QStringLiteral("not a regular file"));
}
