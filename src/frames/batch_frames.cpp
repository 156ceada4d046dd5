/*
 * Rewrites each listed frame file in place through one shared loop. ResizeFrameFiles and
 * RotateFrameFiles each pass their change as a lambda, and rewriteEach reads, changes and writes
 * back every file in list order, asking the progress report before each one.
 */
#include "frames/batch_frames.h"

#include "frames/work_bitmap.h"
#include "platform/image/image_ops.h"

#include <QFileInfo>
#include <functional>

namespace {

// Returns how many frames were passed: b when the report asks to stop before frame b, otherwise
// count. A missing or unreadable file is skipped but still counted, so three paths with the second
// missing return 3.
int rewriteEach(const QStringList& paths, const ProgressReport& progress,
                const std::function<QImage(const QImage&)>& change)
{
    const int count = int(paths.size());
    for (int b = 0; b < count; ++b) {
        if (!ReportProgress(progress, b, count - 1))
            return b;
        const QString& path = paths[b];
        if (!QFileInfo::exists(path))
            continue;
        const QImage picture = ReadWorkBitmap(path);
        if (picture.isNull())
            continue;
        WriteWorkBitmap(change(picture), path);
    }
    return count;
}

} // namespace

int ResizeFrameFiles(const QStringList& paths, QSize size, bool antialias, const ProgressReport& progress)
{
    // FastLinear resamples smoothly; None stretches by plain pixel picking.
    const auto filter = antialias ? ImageOps::ResampleFilter::FastLinear : ImageOps::ResampleFilter::None;
    return rewriteEach(paths, progress, [&](const QImage& picture) {
        return ImageOps::resample(picture, size.width(), size.height(), filter);
    });
}

int RotateFrameFiles(const QStringList& paths, int degrees, const ProgressReport& progress)
{
    return rewriteEach(paths, progress, [&](const QImage& picture) {
        return ImageOps::rotate(picture, degrees, Qt::black, false);
    });
}
