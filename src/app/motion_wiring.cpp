/*
 * Installs Capture > "Motion Detector": each use runs a modal detector on the capture sources and
 * the current time, through the video window's whenIdle when one exists.
 */
#include "app/motion_wiring.h"

#include "app/main_window.h"
#include "capture/motion_detector_form.h"
#include "video/video_window.h"

#include <QDateTime>

void InstallMotionDetector(TForm1& form, Tform_video* video)
{
    const auto open = [&form] {
        TMotionDetForm detector(form.dialogs(), AvailableCaptureSources, [] { return QDateTime::currentDateTime(); },
                                &form);
        detector.exec();
    };
    form.installCommand(TForm1::Command::MotionDetector, [video, open] { video ? video->whenIdle(open) : open(); });
}
