#pragma once
// Deleting many files without making the user wait: each file is first
// renamed to a hidden name beside it (quick: no data is freed), so it is gone
// from its name at once, and a thread of its own then deletes the renamed
// files. On some disks deleting a file that was flushed to disk takes
// milliseconds, which for ten thousand frames is half a minute.
//
// A file that cannot be renamed is deleted at once. Files still waiting when
// the object goes stay behind under their hidden names; they live in a
// folder that is itself deleted at the end of the run.
#include "platform/serial_worker.h"

#include <QStringList>

class FileDisposal {
public:
    FileDisposal();

    // Takes every file of `paths` away from its name; one that does not exist
    // is skipped. Returns at once.
    void dispose(const QStringList& paths);

    // Waits until every file given so far is deleted.
    void wait() { worker_.wait(); }

    // The hidden name `path` is renamed to.
    static QString hiddenName(const QString& path);

private:
    SerialWorker worker_;
};
