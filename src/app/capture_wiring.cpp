/*
 * Installs the Capture command: each use builds a fresh capture dialog on the stack and runs it
 * modally, deferred through the video window's whenIdle when one is given.
 */
#include "app/capture_wiring.h"

#include "app/main_window.h"
#include "capture/video_capture_form.h"
#include "frames/frame_store.h"
#include "video/video_window.h"

void InstallVideoCapture(TForm1& form, Tform_video* video)
{
    const auto open = [&form] {
        const SystemClock clock;
        TVideoCapForm capture(form.frameStore(), form.settings(), form.dialogs(), clock, &form);
        capture.exec();
    };
    form.installCommand(TForm1::Command::Capture, [video, open] { video ? video->whenIdle(open) : open(); });
}
