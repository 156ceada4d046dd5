#include "frames/work_folder.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

const QString kLockName = QStringLiteral(".kelvara.lock");
constexpr int kMaxFolders = 99;

bool removeFile(const QString& path)
{
    return QFile::remove(path);
}

// Clears read-only marks the way the user would before deleting.
void makeWritable(const QFileInfo& entry)
{
    if (!entry.isSymLink() && !entry.isWritable())
        QFile::setPermissions(entry.absoluteFilePath(), entry.permissions() | QFileDevice::WriteOwner);
}

void removeTree(const QString& folder, const std::function<void(const QString&)>& report, const FileRemover& remove,
                const QSet<QString>& keep)
{
    QDir dir(folder);
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (keep.contains(path))
            continue;
        if (entry.isDir() && !entry.isSymLink()) {
            makeWritable(entry);
            removeTree(path, report, remove, keep);
            QDir().rmdir(path);  // stays when something in it resisted
            continue;
        }
        makeWritable(entry);
        // A file that went meanwhile (deleted in the background) is no failure.
        if (!remove(path) && report && QFileInfo::exists(path))
            report(path);
    }
}

// Why `folder` cannot be made: the system's reason for the first part of its
// path that is missing and cannot be created (a file where a folder should
// be gives "Not a directory").
QString creationFailure(const QString& folder)
{
    const QStringList parts = QDir::cleanPath(QDir(folder).absolutePath()).split(QLatin1Char('/'));
    QString path;
    for (const QString& part : parts) {
        path += part.isEmpty() && path.isEmpty() ? QStringLiteral("/") : part;
        if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0 && errno != EEXIST)
            return QString::fromLocal8Bit(std::strerror(errno));
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        if (!S_ISDIR(info.st_mode))
            return QString::fromLocal8Bit(std::strerror(ENOTDIR));
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
    }
    return {};
}

} // namespace

void RemoveFolderTree(const QString& folder, const std::function<void(const QString&)>& report,
                      const FileRemover& remove)
{
    removeTree(folder, report, remove ? remove : FileRemover(removeFile), {});
    QDir().rmdir(folder);  // fails quietly when something resisted
}

QString WorkFolder::baseName()
{
    return QStringLiteral("zelt");
}

WorkFolder::WorkFolder(const QString& documentsFolder)
{
    const QString base = QDir(documentsFolder).filePath(baseName());
    QStringList candidates;
    for (int number = 1; number <= kMaxFolders; ++number)
        candidates << (number == 1 ? base : base + QStringLiteral("-%1").arg(number));
    // The work of a program that died comes first; otherwise the first free folder.
    for (const QString& candidate : candidates) {
        if (tryTakeAbandoned(candidate)) {
            leftByDeadInstance_ = true;
            path_ = QDir(candidate).absolutePath() + QLatin1Char('/');
            return;
        }
    }
    for (const QString& candidate : candidates) {
        if (tryTake(candidate)) {
            path_ = QDir(candidate).absolutePath() + QLatin1Char('/');
            return;
        }
    }
    throw KelvaraError(QStringLiteral("Cannot create temporary directory ") + candidates.first() + QStringLiteral(": ")
                       + whyNotTaken(candidates.first()));
}

QString WorkFolder::whyNotTaken(const QString& folder)
{
    if (const QString failure = creationFailure(folder); !failure.isEmpty())
        return failure;
    QLockFile lock(QDir(folder).filePath(kLockName));
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return QStringLiteral("it could not be taken");  // free now: a race with another start
    switch (lock.error()) {
    case QLockFile::PermissionError:
        return QString::fromLocal8Bit(std::strerror(EACCES));
    case QLockFile::LockFailedError:
        return QStringLiteral("in use by another Kelvara");
    default:
        return QStringLiteral("its lock file cannot be written");
    }
}

WorkFolder::~WorkFolder() = default;

bool WorkFolder::tryTake(const QString& folder)
{
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return false;
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(kLockName));
    // A lock held by a live program never goes stale by age; one left by a
    // program that died is taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    lock_ = std::move(lock);
    return true;
}

// A lock file that is there but can be taken was left by a program that is
// gone (QLockFile takes over a lock only when its owner no longer runs).
bool WorkFolder::tryTakeAbandoned(const QString& folder)
{
    return QFileInfo::exists(QDir(folder).filePath(kLockName)) && tryTake(folder);
}

void WorkFolder::clearContents(const QStringList& keep, const std::function<void(const QString&)>& report)
{
    if (path_.isEmpty())
        return;
    QSet<QString> kept{path_ + kLockName};
    for (const QString& name : keep)
        kept.insert(path_ + name);
    removeTree(path_.chopped(1), report, FileRemover(removeFile), kept);
}

void WorkFolder::removeAll(const std::function<void(const QString&)>& report, const FileRemover& remove)
{
    if (path_.isEmpty())
        return;
    const QString folder = path_.chopped(1);
    const QString lockPath = QDir(folder).absoluteFilePath(kLockName);
    removeTree(folder, report, remove ? remove : FileRemover(removeFile), {lockPath});
    if (lock_)
        lock_->unlock();
    lock_.reset();
    QDir().rmdir(folder);
}
