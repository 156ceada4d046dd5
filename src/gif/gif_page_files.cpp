// The GIF page's file commands: open and import a GIF, save the project as a
// GIF, split it into picture files. The rest of the page's behaviour is in
// gif_page.cpp, its controls in gif_page_layout.cpp.
#include "gif/gif_page.h"

#include "gif/gif_import.h"
#include "gif/gif_project.h"
#include "gif/gif_save.h"
#include "gif/gif_split.h"
#include "platform/error.h"
#include "platform/image/image_file.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guards.h"
#include "platform/ui/running_job.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>

void GifAnimatorPage::openGif()
{
    const std::optional<QString> path
        = dialogs_.openFile(QStringLiteral("Open GIF"), QString(), {QStringLiteral("GIF files (*.gif)")});
    if (!path)
        return;
    QCoreApplication::processEvents();
    importGif(*path);
}

namespace {

// Thrown from the import's per-frame hook when the user stops it.
struct ImportStopped {};

} // namespace

void GifAnimatorPage::importGif(const QString& path)
{
    QString error;
    const RunningJob job(window(), QStringLiteral("Open GIF"));
    {
        const BusyCursor busy;
        if (gifOpened)
            gifOpened(path);
        if (QFileInfo::exists(path)) {
            if (showPage)
                showPage();
            const int delayBefore = project_.FrameDelay;
            const int countBefore = project_.count();
            const auto eachFrame = [&job] {
                QCoreApplication::processEvents();
                if (job.stopRequested())
                    throw ImportStopped{};
            };
            try {
                error = ImportGifIntoProject(project_, path, eachFrame);
            } catch (const KelvaraError& failure) {
                error = failure.message();
            } catch (const ImportStopped&) {
                // The frames of a GIF read in part go again.
                while (project_.count() > countBefore)
                    project_.removeFrame(project_.count() - 1);
            }
            if (job.closing())
                return;
            syncNames();
            if (project_.FrameDelay != delayBefore)
                syncDelayText();
        }
        selectRow(project_.empty() ? -1 : 0);
        ShowCurrentGifFrame();
    }
    if (!error.isEmpty())
        dialogs_.error(error);
}

void GifAnimatorPage::saveGif()
{
    if (!GifFrameDelayValid(project_.FrameDelay)) {
        dialogs_.warningYes(GifFrameDelayWarning());
        return;
    }
    syncDelayText();
    SaveFileRequest request;
    request.title = QStringLiteral("Save GIF");
    request.fileName = GifSaveProposedName(project_.ImportedGifPath);
    request.filters = {QStringLiteral("GIF Image (*.gif)")};
    const std::optional<SaveFileAnswer> answer = dialogs_.saveFile(request);
    if (!answer || answer->path.isEmpty())
        return;
    QString path = answer->path;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".gif");
    if (QFileInfo::exists(path) && !dialogs_.confirm(ReplaceQuestion(path)))
        return;
    // Written under a temporary name: a stop leaves no new file and an
    // earlier one at `path` as it was.
    RunningJob job(window(), QStringLiteral("Save GIF"));
    job.setStopButton(stopSaveButton_);
    const BusyCursor busy;
    ProgressBarGuard progress(progress_, project_.count());
    GifSaveOptions options;
    options.progress = BarProgressReport(progress, job.stopFlag());
    SaveGifProject(project_.saveProject(), LoadGifFrameFile, path, options);
}

void GifAnimatorPage::splitGif()
{
    if (project_.empty())
        return;
    const BusyCursor busy;
    ProgressBarGuard progress(progress_, project_.count());
    SaveFileRequest request;
    request.fileName = SplitProposedName(project_.ImportedGifPath);
    request.filters = saveFormatFilters();
    request.filterIndex = splitFilterIndex_;
    QImage firstFrame = project_.framePicture(0).value_or(QImage());
    const std::optional<SaveFileAnswer> answer
        = splitChooser ? splitChooser(request, firstFrame, splitOptions_) : dialogs_.saveFile(request);
    if (!answer || answer->path.isEmpty())
        return;
    splitFilterIndex_ = answer->filterIndex;
    SplitNaming naming = SplitNamingOf(answer->path);
    if (naming.extension.isEmpty())
        naming.extension = QStringLiteral(".jpg");
    // Each file is written whole: a stop keeps those written and says how many.
    const RunningJob job(window(), QStringLiteral("Split GIF"));
    int saved = 0;
    const auto write = [this, &saved](const QImage& picture, const QString& target) {
        if (!QFileInfo::exists(target) || dialogs_.confirm(ReplaceQuestion(target))) {
            ImageFile::save(picture, target, resolution(), splitOptions_);
            ++saved;
        }
    };
    SplitGifProject(project_, naming, write, BarProgressReport(progress, job.stopFlag()));
    if (job.stopRequested() && !job.closing())
        dialogs_.information(QStringLiteral("Stopped: %1 of %2 frames saved.").arg(saved).arg(project_.count()));
}

