#include "platform/output_check.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the system itself follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

[[noreturn]] void refuse(const QString& path, const QString& cause)
{
    throw KelvaraError(path + QStringLiteral(": ") + cause);
}

QString systemCause(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The text of the link at `path`, or a null string when it is not a link.
QString linkText(const QString& path)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), buffer.data(), size_t(buffer.size()));
    if (size < 0 || size >= buffer.size())
        return {};
    return QFile::decodeName(buffer.left(size));
}

// stat() of `path` with links followed: 0 or errno.
int statOf(const QString& path, struct stat& info)
{
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? 0 : errno;
}

// The folder of an output that may not exist yet, with its links resolved,
// and the name in it: two spellings of one new file compare equal.
QString canonicalOutputName(const QString& path)
{
    const QFileInfo target(OutputTarget(path));
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? target.absolutePath() : folder) + u'/' + target.fileName();
}

} // namespace

QString OutputTarget(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        const QString text = linkText(current);
        if (text.isNull())
            return current;
        current = QDir::isAbsolutePath(text) ? text : QFileInfo(current).absolutePath() + u'/' + text;
    }
    return current;   // a loop: using it fails with ELOOP
}

void RequireReplaceable(const QString& path)
{
    struct stat info {};
    if (statOf(path, info) != 0)
        return;
    if (S_ISDIR(info.st_mode))
        refuse(path, systemCause(EISDIR));
    if (!S_ISREG(info.st_mode))
        refuse(path, QStringLiteral("not a regular file"));
}

OutputCheck::OutputCheck(const QStringList& inputs)
{
    for (const QString& input : inputs) {
        struct stat info {};
        if (statOf(input, info) == 0)
            inputs_.push_back({info.st_dev, info.st_ino, input});
    }
}

void OutputCheck::require(const QString& output) const
{
    RequireReplaceable(output);
    struct stat info {};
    if (statOf(output, info) != 0)
        return;
    for (const Input& input : inputs_)
        if (input.device == info.st_dev && input.inode == info.st_ino)
            refuse(output, QStringLiteral("the same file as the input ") + input.path);
}

void RequireDistinctOutputs(const QString& first, const QString& second)
{
    struct stat a {}, b {};
    const bool bothExist = statOf(first, a) == 0 && statOf(second, b) == 0;
    const bool same = bothExist ? a.st_dev == b.st_dev && a.st_ino == b.st_ino
                                : canonicalOutputName(first) == canonicalOutputName(second);
    if (same)
        refuse(second, QStringLiteral("the same file as ") + first);
}
