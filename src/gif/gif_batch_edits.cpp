/*
 * Runs the two batch edits of a GIF project. Each one opens its dialog through runDialog, which
 * uses the injected `run` or a modal exec. On OK it hands the project's frame paths to a rewrite
 * loop through rewriteAll. rewriteAll wraps the loop in a RunningJob and a progress-bar guard, and
 * its progress callback turns false once a stop is requested. The result tells how many frames
 * were rewritten and whether the job was stopped or its window is closing.
 */
#include "gif/gif_batch_edits.h"

#include "frames/batch_frames.h"
#include "frames/image_size_dialog.h"
#include "frames/rotate_dialog.h"
#include "gif/gif_project.h"
#include "platform/numbers.h"
#include "platform/ui/guards.h"
#include "platform/ui/running_job.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>

namespace {

template <typename Dialog>
bool runDialog(Dialog& dialog, const std::function<bool(Dialog&)>& run)
{
    // An empty std::function is false, so the dialog is then shown modally and only Accepted
    // counts as OK.
    return run ? run(dialog) : dialog.exec() == QDialog::Accepted;
}

// Runs `rewrite` over the project's frame files as a stoppable job.
GifBatchRun rewriteAll(GifProject& project, QWidget* parent, QProgressBar* progress, const QString& name,
                       const std::function<int(const QStringList&, const ProgressReport&)>& rewrite)
{
    // The job belongs to the top-level window of `parent`, so a stop requested in that window
    // reaches this loop.
    const RunningJob job(parent ? parent->window() : nullptr, name);
    const QStringList paths = project.framePaths();
    GifBatchRun run{true, 0, int(paths.size())};
    {
        ProgressBarGuard bar(progress);
        const ProgressReport scaled = ScaledBarProgressReport(bar);
        // The loop's progress callback answers true only while the scaled bar report does and no
        // stop has been requested. The loop's return value is stored as the number of frames done.
        run.done = rewrite(paths, [&](int64_t done, int64_t total) {
            return scaled(done, total) && !job.stopRequested();
        });
    }
    // Read after the loop ends, so a stop requested during the last frame is still reported.
    run.stopped = job.stopRequested();
    run.closing = job.closing();
    return run;
}

} // namespace

GifBatchRun ResizeAllGifFrames(GifProject& project, QWidget* parent, const std::function<bool(TfImageSize&)>& run,
                               QProgressBar* progress)
{
    TfImageSize dialog(parent);
    // Without a first picture there is no size to offer, so the dialog is never shown.
    const std::optional<QImage> first = project.empty() ? std::nullopt : project.framePicture(0);
    if (!first)
        return {};
    dialog.widthEdit()->setText(QString::number(first->width()));
    dialog.heightEdit()->setText(QString::number(first->height()));
    if (!runDialog(dialog, run))
        return {};
    // StrToInt raises on text that is not an integer, before anything in the project changes.
    const QSize size(StrToInt(dialog.widthEdit()->text()), StrToInt(dialog.heightEdit()->text()));
    // A side below one pixel would leave frames and canvas without pixels.
    if (size.width() < 1 || size.height() < 1)
        return {};
    // The global size is set before any file is rewritten, so it stays changed even when the job
    // is stopped partway.
    project.globalSize = size;
    const bool antialias = dialog.antialiasing()->isChecked();
    return rewriteAll(project, parent, progress, QStringLiteral("Resize all"),
                      [&](const QStringList& paths, const ProgressReport& report) {
                          // Capturing `size` and `antialias` by reference holds because rewriteAll
                          // calls this lambda before returning.
                          return ResizeFrameFiles(paths, size, antialias, report);
                      });
}

GifBatchRun RotateAllGifFrames(GifProject& project, QWidget* parent, const std::function<bool(TfRotate&)>& run,
                               QProgressBar* progress)
{
    TfRotate dialog(parent);
    // The dialog object exists, but it is never shown for an empty project.
    if (project.empty() || !runDialog(dialog, run))
        return {};
    const int degrees = dialog.degrees();
    return rewriteAll(project, parent, progress, QStringLiteral("Rotate all"),
                      [&](const QStringList& paths, const ProgressReport& report) {
                          return RotateFrameFiles(paths, degrees, report);
                      });
}
