#pragma once
// The list of captured frames kept on disk beside their files, so that the
// frames of a program that died can be offered back at the next start.
//
// The file (hidden, beside the lock) is a journal of lines in UTF-8: a header, then one record per
// change, appended with a single write each so that adding a frame costs the
// same with ten thousand frames as with one:
//   kelvara-frames 1
//   +<number> <caption>      a frame was added at the end
//   -<number>                that frame was removed
// Captions escape backslash, line feed and carriage return ("\\", "\n",
// "\r"). A last line without its line feed was cut short by a crash and is
// not part of the list. Whole rewrites (after "Remove All", after a restore)
// go through a temporary file renamed into place.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct IndexedFrame {
    int32_t number = 0;
    QString caption;

    bool operator==(const IndexedFrame&) const = default;
};

class FrameIndex {
public:
    // The file's name inside the work folder.
    static QString fileName();

    // No file until setPath: every call then does nothing.
    void setPath(const QString& path) { path_ = path; }
    const QString& path() const { return path_; }

    // Throw KelvaraError "<path>: <cause>" when the file cannot be written.
    void appendAdded(int32_t number, const QString& caption) const;
    void appendRemoved(int32_t number) const;
    void rewrite(const std::vector<IndexedFrame>& frames) const;

private:
    void append(const QByteArray& record) const;

    QString path_;
};

struct IndexReading {
    std::vector<IndexedFrame> frames;  // in list order
    // What could not be read, one text per problem naming the file; empty
    // when the whole index was understood.
    QStringList problems;
};

// Reads the index at `path`. A missing, unreadable or foreign file gives no
// frames and a problem; damaged records are skipped with a problem each.
IndexReading ReadFrameIndex(const QString& path);
