#include "frames/frame_recovery.h"

#include "frames/work_bitmap.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// "17.bmp" and the like, in number order, captioned by their numbers.
std::vector<IndexedFrame> numberedFiles(const QString& folder)
{
    std::vector<IndexedFrame> frames;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.bmp")}, QDir::Files);
    for (const QString& name : names) {
        const QString base = name.chopped(4);
        bool ok = false;
        const int number = base.toInt(&ok);
        if (ok && number >= 0 && QString::number(number) == base)
            frames.push_back({number, base});
    }
    std::sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    return frames;
}

} // namespace

FrameRecovery FindRecoverableFrames(const QString& folder)
{
    const QString indexPath = folder + FrameIndex::fileName();
    IndexReading index = ReadFrameIndex(indexPath);
    if (index.frames.empty() && !index.problems.isEmpty()) {
        index.frames = numberedFiles(folder);
        // The list is written with the first frame: without it (or with
        // nothing in it yet) and without frame files, nothing was captured
        // and nothing is lost.
        if (index.frames.empty() && QFileInfo(indexPath).size() == 0)
            return {};
    }
    FrameRecovery recovery;
    recovery.problems = index.problems;
    for (IndexedFrame& frame : index.frames) {
        const QString path = folder + QString::number(frame.number) + QStringLiteral(".bmp");
        if (!QFileInfo::exists(path)) {
            recovery.problems << path + QStringLiteral(": the file is missing");
        } else if (const QString problem = WorkBitmapProblem(path); !problem.isEmpty()) {
            recovery.problems << problem;
        } else {
            recovery.frames.push_back(std::move(frame));
        }
    }
    return recovery;
}
