#include "app/dvd_wiring.h"

#include "app/main_window.h"
#include "frames/frame_store.h"
#include "video/dvd_window.h"

TfDVD& InstallDvdWindow(TForm1& form)
{
    auto* dvd = new TfDVD(form.frameStore(), form.dialogs(), &form);
    form.installCommand(TForm1::Command::OpenDvd, [dvd] {
        dvd->show();
        dvd->raise();
        dvd->activateWindow();
    });
    return *dvd;
}
