#include "app/motion_wiring.h"

#include "app/main_window.h"
#include "capture/motion_detector_form.h"

#include <QDateTime>

void InstallMotionDetector(TForm1& form)
{
    form.installCommand(TForm1::Command::MotionDetector, [&form] {
        TMotionDetForm detector(form.dialogs(), AvailableCaptureSources, [] { return QDateTime::currentDateTime(); },
                                &form);
        detector.exec();
    });
}
