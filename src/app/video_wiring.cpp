/*
 * Creates the one video window and wires file opening into the main window. Every open goes
 * through form.mediaOpener, which waits until the video window is idle. RouteOpenedFile then sends
 * the file to the video window, a modal WMV window, the GIF importer or the DVD opener. A
 * KelvaraError from any of these becomes an error dialog. File > Open only chooses the file and
 * hands it to form.openFile.
 */
#include "app/video_wiring.h"

#include "app/main_window.h"
#include "frames/frame_store.h"
#include "platform/error.h"
#include "platform/ui/dialogs.h"
#include "video/open_routing.h"
#include "video/video_window.h"
#include "video/wmv_window.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The source is set and the open requested before the window is shown; processEvents lets the
// shown window paint before Open runs.
void openInVideoWindow(Tform_video& video, const QString& path)
{
    video.setSourceFile(path);
    video.requestOpen();
    video.show();
    video.raise();
    QCoreApplication::processEvents();
    video.Open();
}

void openInWmvWindow(TForm1& form, const QString& path)
{
    // Stack-owned and modal: the window lives only while exec runs.
    TwmvForm wmv(path, form.frameStore(), &form);
    wmv.exec();
}

void openRouted(TForm1& form, Tform_video& video, const QString& path)
{
    switch (RouteOpenedFile(path)) {
    case OpenTarget::VideoWindow:
        openInVideoWindow(video, path);
        break;
    case OpenTarget::WmvWindow:
        openInWmvWindow(form, path);
        break;
    case OpenTarget::GifImport:
        // Both hooks are optional; when a hook is unset, the file is dropped here.
        if (form.gifImporter)
            form.gifImporter(path);
        break;
    case OpenTarget::DvdWindow:
        if (form.dvdOpener)
            form.dvdOpener(path);
        break;
    case OpenTarget::Picture:
        break;   // the main window keeps pictures itself
    }
}

} // namespace

Tform_video& InstallVideoWindows(TForm1& form)
{
    // Parented to form, so Qt deletes it together with the main window.
    auto* video = new Tform_video(form.frameStore(), form.settings(), form.dialogs(), &form);
    video->saveChooser = imageSaveDialogChooser(video);

    // Whatever the file opens in, a range run on the video open now ends
    // first: the run never carries on into another file.
    form.mediaOpener = [&form, video](const QString& path) {
        // The path is captured by value because the call may run after the caller's string is
        // gone.
        video->whenIdle([&form, video, path] {
            try {
                openRouted(form, *video, path);
            } catch (const KelvaraError& failure) {
                form.dialogs().error(failure.message());
            }
        });
    };
    form.installCommand(TForm1::Command::OpenFile, [&form] {
        // When there is no current file, an empty folder is passed so the dialog opens in its own
        // default folder.
        const QString folder = QFileInfo(form.currentSourceFile).absolutePath();
        const std::optional<QString> chosen = form.dialogs().openFile(
            QStringLiteral("Open"), form.currentSourceFile.isEmpty() ? QString() : folder, VideoOpenFilters());
        if (!chosen)
            return;
        // Lets the closed dialog disappear before the open work starts.
        QCoreApplication::processEvents();
        form.openFile(*chosen);
    });
    return *video;
}
