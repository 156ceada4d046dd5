#include "gif/gif_batch_edits.h"

#include "frames/batch_frames.h"
#include "frames/image_size_dialog.h"
#include "frames/rotate_dialog.h"
#include "gif/gif_project.h"
#include "platform/numbers.h"
#include "platform/ui/guards.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

template <typename Dialog>
bool runDialog(Dialog& dialog, const std::function<bool(Dialog&)>& run)
{
    return run ? run(dialog) : dialog.exec() == QDialog::Accepted;
}

} // namespace

bool ResizeAllGifFrames(GifProject& project, QWidget* parent, const std::function<bool(TfImageSize&)>& run,
                        QProgressBar* progress)
{
    TfImageSize dialog(parent);
    const std::optional<QImage> first = project.empty() ? std::nullopt : project.framePicture(0);
    if (!first)
        return false;
    dialog.widthEdit()->setText(QString::number(first->width()));
    dialog.heightEdit()->setText(QString::number(first->height()));
    if (!runDialog(dialog, run))
        return false;
    const QSize size(StrToInt(dialog.widthEdit()->text()), StrToInt(dialog.heightEdit()->text()));
    // A side below one pixel would leave frames and canvas without pixels.
    if (size.width() < 1 || size.height() < 1)
        return false;
    project.globalSize = size;
    ProgressBarGuard bar(progress);
    ResizeFrameFiles(project.framePaths(), size, dialog.antialiasing()->isChecked(), ScaledBarProgressReport(bar));
    return true;
}

bool RotateAllGifFrames(GifProject& project, QWidget* parent, const std::function<bool(TfRotate&)>& run,
                        QProgressBar* progress)
{
    TfRotate dialog(parent);
    if (project.empty() || !runDialog(dialog, run))
        return false;
    ProgressBarGuard bar(progress);
    RotateFrameFiles(project.framePaths(), dialog.degrees(), ScaledBarProgressReport(bar));
    return true;
}
