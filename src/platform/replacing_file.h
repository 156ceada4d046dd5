#pragma once
// ReplacingFile: a new file written under a unique temporary name beside its
// final name (so the rename stays on one file system) and renamed over the
// final name only by commit(); otherwise it is removed when the object goes.
// A failed or abandoned write therefore never leaves a half file under the
// final name, nor harms a file that was there. A new file gets the usual
// permissions (0666 less the umask); a replaced file keeps its permissions
// (and its owner where the writer may set it).
//
// A final name that is a symbolic link is written through: the temporary
// file is made beside the file the link names and renamed over that file, so
// the link stays. A final name that exists and is not a regular file (a
// folder, FIFO or device) is refused before anything is made.
//
// Publishing is durable: the data reach the disk (fsync) before the rename,
// and the folder's entry after it, so a power cut leaves either the old file
// or the complete new one, never an empty or partial file under the name.
#include "platform/temporary_files.h"

#include <QByteArray>
#include <QString>

class ReplacingFile {
public:
    // Nothing yet: open() makes the temporary file.
    ReplacingFile() = default;
    // Creates the temporary file, listed as a temporary of `kind` until it is
    // renamed or removed. Throws KelvaraError "<finalPath>: <cause>",
    // "<finalPath>: not a regular file" for a FIFO or device.
    explicit ReplacingFile(QString finalPath, TemporaryKind kind = TemporaryKind::Scratch);
    // The same for callers with error numbers of their own: 0 or errno
    // (EISDIR for a folder, EINVAL for another file that is not regular).
    int open(QString finalPath, TemporaryKind kind = TemporaryKind::Scratch);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The temporary file to write (empty after commit), and the file
    // descriptor it stays open under (for writing) until commit.
    const QString& path() const { return path_; }
    int handle() const { return fd_; }
    const QString& finalPath() const { return finalPath_; }

    // Appends the bytes to the temporary file. Throws KelvaraError "<finalPath>: <cause>".
    void write(const QByteArray& bytes);

    // Flushes the file to disk, closes it, renames it over the final name and
    // flushes the folder. Throws KelvaraError; only a failure of that last
    // flush leaves the new file in place (it may not survive a power cut).
    void commit();
    // The same without throwing: 0 or errno.
    int tryCommit();

    // The whole cycle for bytes already in memory: nothing is left behind on failure.
    static void replace(const QString& finalPath, const QByteArray& bytes);

private:
    QString finalPath_;
    QString target_;   // finalPath_ with its links followed: what commit() replaces
    QString path_;
    int fd_ = -1;
    TemporaryFileEntry listed_;
};

// Flushes a finished file's data to disk. 0 or errno.
int SyncFile(const QString& path);

// Publishes a finished file written by someone else (a library that opens its
// own path): flushes it, renames it over the final name and flushes the
// folder. 0 or errno; on failure the file stays under its temporary name.
// As for ReplacingFile, a link at the final name is written through (the
// temporary file must then lie in the folder of OutputTarget(finalPath)),
// the replaced file's permissions are kept, and a final name that is not a
// regular file is refused (EISDIR, EINVAL).
int PublishFile(const QString& temporaryPath, const QString& finalPath);
