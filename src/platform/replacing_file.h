#pragma once
// ReplacingFile: a new file written under a unique temporary name beside its
// final name (so the rename stays on one file system) and renamed over the
// final name only by commit(); otherwise it is removed when the object goes.
// A failed or abandoned write therefore never leaves a half file under the
// final name, nor harms a file that was there. The file is created with the
// usual permissions (0666 less the umask), like any new file.
#include <QString>

class ReplacingFile {
public:
    // Nothing yet: open() makes the temporary file.
    ReplacingFile() = default;
    // Creates the temporary file. Throws KelvaraError "<finalPath>: <cause>".
    explicit ReplacingFile(QString finalPath);
    // The same for callers with error numbers of their own: 0 or errno.
    int open(QString finalPath);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The temporary file to write (empty after commit), and the file
    // descriptor it stays open under (for writing) until commit.
    const QString& path() const { return path_; }
    int handle() const { return fd_; }
    const QString& finalPath() const { return finalPath_; }

    // Closes the file and renames it over the final name. Throws KelvaraError.
    void commit();
    // The same without throwing: 0 or errno.
    int tryCommit();

private:
    QString finalPath_;
    QString path_;
    int fd_ = -1;
};
