/*
 * Turns the user's save answer into one target path per frame and writes the frames. saveFrames
 * asks through the chooser or Dialogs::saveFile and keeps the chosen filter index in settings.
 * namingFor then splits the answer into folder, name and extension and decides whether to number
 * the files. targetPath builds each file name, and the loop loads every existing frame file and
 * saves it with the writer options. The filter list and the fallback extension both come from
 * kSaveFormatEntries, so its order is the FilterIndex order.
 */
#include "frames/save_frames.h"

#include "frames/editor_frames.h"
#include "frames/frame_loop_guard.h"
#include "frames/image_save_dialog.h"
#include "platform/error.h"
#include "platform/image/image_file.h"
#include "platform/settings/app_settings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/running_job.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

const std::array<SaveFormatEntry, 13> kSaveFormatEntries = {{
    {"JPEG Bitmap (JPG)", ".jpg"},
    {"TIFF Bitmap (TIF)", ".tif"},
    {"PaintBrush (PCX)", ".pcx"},
    {"Portable Network Graphics (PNG)", ".png"},
    {"Windows Bitmap (BMP)", ".bmp"},
    {"Adobe Photoshop (PSD)", ".psd"},
    {"Targa Bitmap (TGA)", ".tga"},
    {"Portable PixMap (PXM)", ".pxm"},
    {"Portable PixMap (PPM)", ".ppm"},
    {"Portable GreyMap (PGM)", ".pgm"},
    {"Portable Bitmap (PBM)", ".pbm"},
    {"JPEG2000 (JP2)", ".jp2"},
    {"JPEG2000 Code Stream (J2K)", ".j2k"},
}};

QStringList saveFormatFilters()
{
    QStringList filters;
    for (const SaveFormatEntry& entry : kSaveFormatEntries)
        filters << QStringLiteral("%1 (*%2)").arg(QLatin1String(entry.text), QLatin1String(entry.extension));
    return filters;
}

SaveNaming namingFor(const QString& chosenPath, const QString& firstCaption, int filterIndex)
{
    const QString path = QDir::fromNativeSeparators(chosenPath);
    // With no slash, lastIndexOf gives -1, so folder is empty and fileName is the whole path;
    // "C:/out/clip.png" gives "C:/out/" and "clip.png".
    const int slash = int(path.lastIndexOf(u'/'));
    const QString folder = path.left(slash + 1);
    QString fileName = path.mid(slash + 1);
    QString extension;
    // Captions carry dots of their own ("clip.avi_00-00-01-00", times as
    // "00.00.01,00"): only a picture extension we can write counts as one.
    const int dot = int(fileName.lastIndexOf(u'.'));
    // Any other suffix stays in the name, and the extension comes from the filter entry instead.
    if (dot >= 0 && ImageFile::canSave(fileName.mid(dot))) {
        extension = fileName.mid(dot).toLower();
        fileName.truncate(dot);
    } else {
        // Out-of-range indexes are clamped: 0 gives entry 1 (".jpg"), 4 gives ".png", and 20 gives
        // entry 13 (".j2k").
        const int entry = std::clamp(filterIndex, 1, int(kSaveFormatEntries.size())) - 1;
        extension = QLatin1String(kSaveFormatEntries[entry].extension);
    }
    // The comparison uses the name without its extension. With first caption "frame1", typing
    // "holiday.jpg" numbers the files as holiday[1].jpg, holiday[2].jpg, and so on. Keeping
    // "frame1" names every frame by its own caption.
    return {folder, fileName, extension, fileName != firstCaption};
}

QString targetPath(const SaveNaming& naming, int index, const QString& caption)
{
    // The index is 0-based, so numbering starts at [1].
    if (naming.numbered)
        return naming.folder + naming.name + u'[' + QString::number(index + 1) + u']' + naming.extension;
    return naming.folder + caption + naming.extension;
}

ImageSaveChooser imageSaveDialogChooser(QWidget* parent)
{
    // The lambda captures parent by value, so parent must still exist whenever the chooser runs.
    return [parent](const SaveFileRequest& request, const QImage& preview, ImageSaveOptions& options) {
        return runImageSaveDialog(parent, request, preview, options);
    };
}

namespace {

// The first frame as the dialog's preview; a frame that cannot be read
// simply shows no preview (the save itself reports it).
QImage previewOf(EditorFrames& frames)
{
    try {
        if (QFileInfo::exists(frames.framePath(0)))
            return ImageFile::load(frames.framePath(0));
    } catch (const KelvaraError&) {
    }
    return {};
}

} // namespace

void saveFrames(EditorFrames& frames, AppSettings& settings, Dialogs& dialogs, ProgressBar& progress,
                ImageSaveOptions& options, const ImageSaveChooser& choose, QWidget* window)
{
    const int count = frames.frameCount();
    // With no frames, no dialog is shown at all.
    if (count <= 0)
        return;
    // The guard gets the same bounds as the i values later reported through progress.setValue.
    FrameLoopGuard guard(progress, 0, count - 1);
    SaveFileRequest request;
    request.fileName = frames.frameCaption(0);
    request.filters = saveFormatFilters();
    request.filterIndex = settings.filterIndex;
    const std::optional<SaveFileAnswer> answer
        = choose ? choose(request, previewOf(frames), options) : dialogs.saveFile(request);
    if (!answer)
        return;
    // The filter index is stored even when a typed extension overrides the format.
    settings.filterIndex = answer->filterIndex;
    const SaveNaming naming = namingFor(answer->path, frames.frameCaption(0), answer->filterIndex);
    // Each file is written whole or not at all: a stop keeps the files saved
    // so far and says how many.
    const RunningJob job(window, QStringLiteral("Save frames"));
    int saved = 0;
    try {
        for (int i = 0; i < count; ++i) {
            // Processing events between files lets Stop or Escape reach the job.
            QCoreApplication::processEvents();
            if (job.stopRequested())
                break;
            const QString source = frames.framePath(i);
            // Missing frame files are skipped silently and not counted, though the progress still
            // advances.
            if (QFileInfo::exists(source)) {
                const QString target = targetPath(naming, i, frames.frameCaption(i));
                // A declined replacement skips only that frame, and it is not counted as saved.
                if (!QFileInfo::exists(target)
                    || dialogs.confirm(target + QStringLiteral(" already exists.\r\nDo you want to replace it?"))) {
                    ImageFile::save(ImageFile::load(source), target, settings.resolution, options);
                    ++saved;
                }
            }
            progress.setValue(i);
        }
    } catch (const KelvaraError& error) {
        dialogs.error(error.message());
    }
    // The count excludes skipped frames. No message appears while the window is closing.
    if (job.stopRequested() && !job.closing())
        dialogs.information(QStringLiteral("Stopped: %1 of %2 frames saved.").arg(saved).arg(count));
}
