#include "frames/work_folder.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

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
                const QString& keep)
{
    QDir dir(folder);
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (path == keep)
            continue;
        if (entry.isDir() && !entry.isSymLink()) {
            makeWritable(entry);
            removeTree(path, report, remove, keep);
            QDir().rmdir(path);  // stays when something in it resisted
            continue;
        }
        makeWritable(entry);
        if (!remove(path) && report)
            report(path);
    }
}

} // namespace

void RemoveFolderTree(const QString& folder, const std::function<void(const QString&)>& report,
                      const FileRemover& remove)
{
    removeTree(folder, report, remove ? remove : FileRemover(removeFile), QString());
    QDir().rmdir(folder);  // fails quietly when something resisted
}

QString WorkFolder::baseName()
{
    return QStringLiteral("zelt");
}

WorkFolder::WorkFolder(const QString& documentsFolder)
{
    const QString base = QDir(documentsFolder).filePath(baseName());
    for (int number = 1; number <= kMaxFolders; ++number) {
        const QString candidate = number == 1 ? base : base + QStringLiteral("-%1").arg(number);
        if (tryTake(candidate)) {
            path_ = QDir(candidate).absolutePath() + QLatin1Char('/');
            return;
        }
    }
    throw KelvaraError("Cannot create temporary directory");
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

void WorkFolder::removeAll(const std::function<void(const QString&)>& report, const FileRemover& remove)
{
    if (path_.isEmpty())
        return;
    const QString folder = path_.chopped(1);
    const QString lockPath = QDir(folder).absoluteFilePath(kLockName);
    removeTree(folder, report, remove ? remove : FileRemover(removeFile), lockPath);
    if (lock_)
        lock_->unlock();
    lock_.reset();
    QDir().rmdir(folder);
}
