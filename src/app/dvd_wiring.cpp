/*
 * Creates one DVD window, owned by the main window, and sends both the "Open DVD" command and
 * form.dvdOpener through it. Each path first waits for the video window to be idle when one is
 * given, then brings the DVD window to the front.
 */
#include "app/dvd_wiring.h"

#include "app/main_window.h"
#include "frames/frame_store.h"
#include "video/dvd_window.h"
#include "video/video_window.h"

TfDVD& InstallDvdWindow(TForm1& form, Tform_video* video)
{
    auto* dvd = new TfDVD(form.frameStore(), form.dialogs(), &form);
    const auto show = [dvd] {
        dvd->show();
        dvd->raise();
        dvd->activateWindow();
    };
    const auto whenVideoIdle = [video](std::function<void()> action) {
        // Without a video window the action runs at once; with one, whenIdle decides when it runs.
        video ? video->whenIdle(std::move(action)) : action();
    };
    form.installCommand(TForm1::Command::OpenDvd, [show, whenVideoIdle] { whenVideoIdle(show); });
    // A disc image chosen with File > Open plays in the window.
    form.dvdOpener = [dvd, show, whenVideoIdle](const QString& path) {
        whenVideoIdle([dvd, show, path] {
            show();
            dvd->openDisc(path);
        });
    };
    return *dvd;
}
