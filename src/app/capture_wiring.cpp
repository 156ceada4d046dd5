#include "app/capture_wiring.h"

#include "app/main_window.h"
#include "capture/video_capture_form.h"
#include "frames/frame_store.h"

void InstallVideoCapture(TForm1& form)
{
    form.installCommand(TForm1::Command::Capture, [&form] {
        const SystemClock clock;
        TVideoCapForm capture(form.frameStore(), form.settings(), form.dialogs(), clock, &form);
        capture.exec();
    });
}
