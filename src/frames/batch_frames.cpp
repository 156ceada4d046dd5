#include "frames/batch_frames.h"

#include "frames/work_bitmap.h"
#include "platform/image/image_ops.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <functional>

namespace {

// Puts the bar back to 0 on every way out.
class ProgressReset {
public:
    explicit ProgressReset(QProgressBar* bar) : bar_(bar) {}
    ~ProgressReset()
    {
        if (bar_)
            bar_->setValue(0);
    }
    ProgressReset(const ProgressReset&) = delete;
    ProgressReset& operator=(const ProgressReset&) = delete;

private:
    QPointer<QProgressBar> bar_;
};

void rewriteEach(const QStringList& paths, QProgressBar* progress,
                 const std::function<QImage(const QImage&)>& change)
{
    ProgressReset reset(progress);
    const qint64 count = paths.size();
    for (qint64 b = 0; b < count; ++b) {
        if (progress && count > 1)
            progress->setValue(static_cast<int>(b * progress->maximum() / (count - 1)));
        QCoreApplication::processEvents();
        const QString& path = paths[b];
        if (!QFileInfo::exists(path))
            continue;
        const QImage picture = ReadWorkBitmap(path);
        if (picture.isNull())
            continue;
        WriteWorkBitmap(change(picture), path);
    }
}

} // namespace

void ResizeFrameFiles(const QStringList& paths, QSize size, bool antialias, QProgressBar* progress)
{
    const auto filter = antialias ? ImageOps::ResampleFilter::FastLinear : ImageOps::ResampleFilter::None;
    rewriteEach(paths, progress, [&](const QImage& picture) {
        return ImageOps::resample(picture, size.width(), size.height(), filter);
    });
}

void RotateFrameFiles(const QStringList& paths, int degrees, QProgressBar* progress)
{
    rewriteEach(paths, progress, [&](const QImage& picture) {
        return ImageOps::rotate(picture, degrees, Qt::black, false);
    });
}
