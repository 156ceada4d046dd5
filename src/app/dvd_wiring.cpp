#include "app/dvd_wiring.h"

#include "app/main_window.h"
#include "frames/frame_store.h"
#include "video/dvd_window.h"

TfDVD& InstallDvdWindow(TForm1& form)
{
    auto* dvd = new TfDVD(form.frameStore(), form.dialogs(), &form);
    const auto show = [dvd] {
        dvd->show();
        dvd->raise();
        dvd->activateWindow();
    };
    form.installCommand(TForm1::Command::OpenDvd, show);
    // A disc image chosen with File > Open plays in the window.
    form.dvdOpener = [dvd, show](const QString& path) {
        show();
        dvd->openDisc(path);
    };
    return *dvd;
}
