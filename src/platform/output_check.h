#pragma once
// Checks made on a job's outputs before anything is written, so that a job
// never destroys what it reads nor writes where it cannot leave a file:
//  - an output that is one of the inputs (the same file by device and inode,
//    whatever name, link or other spelling reaches it) is refused;
//  - two outputs of one job that are the same file are refused;
//  - an output that exists and is not a regular file (a folder, a FIFO, a
//    device) is refused: replacing it would change what the name is.
// Every refusal is a KelvaraError "<output>: <cause>" naming the output as
// the user gave it.
#include <QString>
#include <QStringList>
#include <sys/types.h>
#include <vector>

// The file a write to `path` lands in: `path` made absolute, or, when it is a
// symbolic link, the file the link (and any link it leads to) names, even if
// that file does not exist yet. Writing there and renaming within that
// folder replaces the file and leaves the link as it was.
QString OutputTarget(const QString& path);

// Raises "<path>: Is a directory" or "<path>: not a regular file" when
// `path` (links followed) exists and is not a regular file. A missing file
// passes (it is a new output), and so does one that cannot be looked at
// (a folder that may not be searched, links in a loop): the write itself
// then fails with its own message.
void RequireReplaceable(const QString& path);

// The inputs of one job, known by identity, against which each output is
// checked. Inputs that do not exist are left out (reading them fails later,
// with its own message).
class OutputCheck {
public:
    OutputCheck() = default;
    explicit OutputCheck(const QStringList& inputs);

    // Raises "<output>: the same file as the input <input>" when `output` is
    // one of the inputs, and RequireReplaceable's refusals.
    void require(const QString& output) const;

private:
    struct Input {
        dev_t device;
        ino_t inode;
        QString path;
    };
    std::vector<Input> inputs_;
};

// Raises "<second>: the same file as <first>" when the two outputs name one
// file: the same existing file, or the same new file in the same folder.
void RequireDistinctOutputs(const QString& first, const QString& second);
