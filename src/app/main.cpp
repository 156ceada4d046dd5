// kelvara: the desktop program.
#include "app/avi_creator_wiring.h"
#include "app/capture_wiring.h"
#include "app/debug_hooks.h"
#include "app/desktop_signals.h"
#include "app/dvd_wiring.h"
#include "app/gif_animator_wiring.h"
#include "app/image_editor_wiring.h"
#include "app/split_avi_wiring.h"
#include "app/video_wiring.h"
#include "app/main_window.h"
#include "app/motion_wiring.h"
#include "platform/error.h"
#include "platform/frame_memory.h"
#include "platform/image/image_limits.h"
#include "platform/media/ffmpeg_log.h"
#include "platform/settings/settings_store.h"
#include "platform/temporary_files.h"
#include "platform/ui/qt_dialogs.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    KeepFrameBuffersInHeap();
    ffmpeg::RouteLibraryLog();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvara"));
    QApplication::setApplicationVersion(QStringLiteral("7.7"));
    QApplication::setOrganizationName(QStringLiteral("Zelt"));
    ImageLimits::applyToQtReaders();
    // What killed runs left beside the user's files; recordings are kept
    // for the main window to offer back.
    RemoveStaleTemporaries();

    DebugHooks hooks;
    try {
        hooks = ParseDebugHooks(QApplication::arguments());
    } catch (const KelvaraError& error) {
        std::fprintf(stderr, "kelvara: %s\n", qPrintable(error.message()));
        return 2;
    }

    // Installed first: a signal during start-up waits in its pipe for the loop.
    TerminationSignals terminations;
    QtDialogs shownDialogs;
    SilenceableDialogs dialogs(shownDialogs);
    SettingsStore settings;
    TForm1 form(dialogs, settings, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    shownDialogs.setParent(&form);
    QObject::connect(&terminations, &TerminationSignals::arrived, &form, [&form, &dialogs](int signal) {
        dialogs.silence();
        EndProgramAfterJobs(form, 128 + signal);
    });
    // The long-lived windows in their start-up order: the GIF page with the
    // image-series dialog, then the video window and the DVD window.
    InstallImageEditor(form, imageSaveDialogChooser(&form));
    GifAnimatorPage& gifPage = InstallGifAnimator(form);
    Tform_video& video = InstallVideoWindows(form);
    InstallDvdWindow(form, &video);
    TfAviCreator& aviCreator = InstallAviCreator(form, settings);
    ConnectExportToAvi(gifPage, aviCreator, form);
    InstallAviSplitter(form);
    InstallVideoCapture(form, &video);
    InstallMotionDetector(form, &video);
    form.show();
    // Files the desktop hands over ("Open with", a double click): once the
    // windows are up, as if each were chosen with File > "Open".
    QTimer::singleShot(0, &form, [&form, files = hooks.files] {
        for (const QString& file : files)
            form.openFile(file);
    });
    RunDebugHooks(form, hooks);
    const int status = app.exec();
    return terminations.received() != 0 ? 128 + terminations.received() : status;
}
