#include "platform/file_disposal.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

namespace {

// Files per job: closing the program waits for at most one job.
constexpr qsizetype kFilesPerJob = 64;
// Jobs that may wait; beyond that dispose() deletes alongside the thread.
constexpr int kWaitingJobs = 1 << 16;

} // namespace

FileDisposal::FileDisposal() : worker_(kWaitingJobs)
{
}

QString FileDisposal::hiddenName(const QString& path)
{
    const QFileInfo file(path);
    return file.path() + QStringLiteral("/.removed.") + file.fileName();
}

void FileDisposal::dispose(const QStringList& paths)
{
    std::vector<QByteArray> renamed;
    const auto submit = [&] {
        worker_.submit([files = std::move(renamed)] {
            for (const QByteArray& file : files)
                ::unlink(file.constData());
            return 0;
        });
        renamed.clear();
    };
    for (const QString& path : paths) {
        const QByteArray from = QFile::encodeName(path);
        const QByteArray to = QFile::encodeName(hiddenName(path));
        if (std::rename(from.constData(), to.constData()) == 0)
            renamed.push_back(to);
        else
            ::unlink(from.constData());
        if (qsizetype(renamed.size()) == kFilesPerJob)
            submit();
    }
    if (!renamed.empty())
        submit();
}
