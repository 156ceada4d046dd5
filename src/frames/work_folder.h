#pragma once
// The per-run folder that holds every frame bitmap. It sits in the user's
// documents folder as "zelt"; while a program instance uses it, a lock file
// inside marks it taken, and a second instance running at the same time gets
// a folder of its own ("zelt-2", "zelt-3", ...) so neither overwrites nor
// deletes the other's frames. A folder whose lock was left by a program that
// died is taken before a fresh one, so its frames can be offered back.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLockFile;

// Deletes `folder` with every file and sub-folder in it. Read-only files go
// too. A file that resists deletion is passed to `report` and the others are
// still deleted; the folder itself is then removed if it is empty. `remove`
// deletes one file (tests pass one that refuses).
using FileRemover = std::function<bool(const QString& path)>;
void RemoveFolderTree(const QString& folder, const std::function<void(const QString& path)>& report,
                      const FileRemover& remove = {});

class WorkFolder {
public:
    // Creates or reuses the work folder under `documentsFolder`. Throws
    // KelvaraError "Cannot create temporary directory <folder>: <reason>"
    // when no folder can be created or locked.
    explicit WorkFolder(const QString& documentsFolder);
    // Releases the lock; the files stay (removeAll deletes them).
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // The folder path with a trailing '/'.
    QString path() const { return path_; }

    // True when the folder was left locked by a program that is gone: what it
    // holds is that program's work.
    bool leftByDeadInstance() const { return leftByDeadInstance_; }

    // Deletes everything in the folder except its lock and the files named
    // in `keep`; each file that resists is passed to `report`.
    void clearContents(const QStringList& keep, const std::function<void(const QString& path)>& report);

    // Deletes the folder and everything in it (see RemoveFolderTree) and
    // gives up the lock. Each file that resists is passed to `report`.
    void removeAll(const std::function<void(const QString& path)>& report, const FileRemover& remove = {});

    // The base name of the first candidate folder, "zelt".
    static QString baseName();

private:
    bool tryTake(const QString& folder);
    bool tryTakeAbandoned(const QString& folder);
    static QString whyNotTaken(const QString& folder);

    QString path_;
    bool leftByDeadInstance_ = false;
    std::unique_ptr<QLockFile> lock_;
};
