// The video window's range run among the other windows. Opening another
// source (a video file, a disc image, Open DVD, the camera) during the run
// stops it before its next sample, keeps what it took and says so, and only
// then does the new source open: no frame of the new source, and no caption
// in another format, joins the run. Closing the main window during the run
// asks first and closes once the run has ended.
#include "app/capture_wiring.h"
#include "app/dvd_wiring.h"
#include "app/main_window.h"
#include "app/motion_wiring.h"
#include "app/video_wiring.h"
#include "frames/frame_store.h"
#include "platform/settings/settings_store.h"
#include "video/dvd_window.h"
#include "video/video_window.h"

#include "../platform/media/media_fixtures.h"
#include "scripted_dialogs.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class VideoRangeRun : public ::testing::Test {
protected:
    // Members are built in declaration order, so config and documents exist before store and form
    // use them, and form exists before the video and DVD windows are installed on it.
    VideoRangeRun()
        : store(config.file(QStringLiteral("Kelvara 7.7.ini"))), form(dialogs, store, documents.path()),
          video(InstallVideoWindows(form)), dvd(InstallDvdWindow(form, &video))
    {
        qunsetenv("KELVARA_TEST_CAPTURE");
        InstallVideoCapture(form, &video);
        InstallMotionDetector(form, &video);
        // A no-op URL opener keeps the main window from opening anything outside the test.
        form.setUrlOpener([](const QUrl&) {});
    }
    // The video and DVD windows are owned elsewhere, but they are closed here so that none stays
    // shown after a case.
    ~VideoRangeRun() override
    {
        video.close();
        dvd.close();
    }

    // Looks up a control of the video window by object name. A missing control fails the test with
    // its name, and null is returned.
    template <typename T>
    T* control(const char* name)
    {
        auto* found = video.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The clip is made in the media folder from the first clip kind, with the given number of
    // frames.
    QString clip(const char* name, int frames)
    {
        return fixtures::makeIndexedClip(media.file(QLatin1String(name)), fixtures::clipKinds().front(), frames);
    }
    // The title gains " [96x64]" once the video window has the file's picture. The wait fails with
    // the title it last saw.
    void openAndWaitForPicture(const QString& path)
    {
        form.openFile(path);
        const QString name = QFileInfo(path).fileName();
        ASSERT_TRUE(test::waitUntil([&] { return video.windowTitle() == name + QStringLiteral(" [96x64]"); }))
            << video.windowTitle().toStdString();
    }

    test::ScratchDir documents;
    test::ScratchDir config;
    test::ScratchDir media;
    ScriptedDialogs dialogs;
    SettingsStore store;
    TForm1 form;
    Tform_video& video;
    TfDVD& dvd;
};

TEST_F(VideoRangeRun, OpeningAnotherSourceStopsTheRunAndOpensAfterIt)
{
    const QString first = clip("FIRST.AVI", 200);
    const QString second = clip("second.avi", 50);
    const QString disc = media.file(QStringLiteral("disc.iso"));
    {
        // 64 KiB of a single repeated byte is not a DVD image, so the DVD window opens it and
        // reports exactly one error.
        QFile noise(disc);
        ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
        noise.write(QByteArray(64 * 1024, 'k'));
    }
    struct Case {
        const char* how;
        std::function<void()> open;
        std::function<bool()> opened;   // the new source is open, once the run has ended
    };
    // The camera windows are modal: each is closed as soon as it shows,
    // noting whether the run had ended by then.
    bool cameraAfterRun = false;
    // The poll is parented to the form and runs every 5 ms until a modal dialog shows. It then
    // notes whether the run had already stopped, rejects the dialog and deletes itself.
    const auto closeCameraWhenShown = [&] {
        cameraAfterRun = false;
        auto* poll = new QTimer(&form);
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            if (auto* camera = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                cameraAfterRun = !video.rangeRunning();
                camera->reject();
                poll->deleteLater();
            }
        });
        poll->start(5);
    };
    const Case cases[] = {
        {"another video with File > Open", [&] { form.openFile(second); },
         [&] { return video.sourceFile() == second && video.windowTitle().startsWith("second.avi"); }},
        {"a disc image with File > Open", [&] { form.openFile(disc); },
         [&] { return dvd.isVisible() && dialogs.texts(ScriptedDialogs::Kind::Error).size() == 1; }},
        {"File > Open DVD", [&] { form.commandAction(TForm1::Command::OpenDvd)->trigger(); },
         [&] { return dvd.isVisible(); }},
        {"the camera", [&] {
             closeCameraWhenShown();
             form.commandAction(TForm1::Command::Capture)->trigger();
         },
         [&] { return cameraAfterRun; }},
        {"the motion detector's camera", [&] {
             closeCameraWhenShown();
             form.commandAction(TForm1::Command::MotionDetector)->trigger();
         },
         [&] { return cameraAfterRun; }},
    };
    // Each case starts from the same state: the DVD window hidden, no dialogs recorded, no frames,
    // and FIRST.AVI showing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        dvd.hide();
        dialogs.clear();
        form.frameStore().removeAllFrames();
        openAndWaitForPicture(first);
        // Start 1, end 6 and step 1 plan six samples (1, 2 … 6), which is the "of 6 frames" in the
        // message.
        control<QLineEdit>("VEdit7")->setText("1");
        control<QLineEdit>("VEdit10")->setText("6");
        control<QDoubleSpinBox>("VSamplingValueTime")->setValue(1);

        bool opening = false;
        // The second frame (index 1) triggers the other source. `opening` makes sure it is
        // triggered only once, since c.open() may run events while more frames are added. The
        // connection is dropped after the click so that later cases do not fire it.
        const QMetaObject::Connection trigger
            = QObject::connect(&form.frameStore(), &FrameStore::frameAdded, &form, [&](int index) {
                  if (index == 1 && !opening) {
                      opening = true;
                      c.open();
                  }
              });
        // The click returns only after the run has ended, so the checks below see its final state.
        control<QPushButton>("VbtCaptureRange")->click();
        QObject::disconnect(trigger);

        EXPECT_TRUE(opening);
        EXPECT_FALSE(video.rangeRunning());
        // Exactly the samples at 1 s and 2 s are kept, and no caption from the new source appears.
        EXPECT_EQ(form.frameStore().captions().join(' ').toStdString(), "FIRST.AVI_00-00-01-00 FIRST.AVI_00-00-02-00");
        EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Information)
                        .contains("FIRST.AVI: stopped after 2 of 6 frames; the frames captured are kept"))
            << dialogs.texts().join('|').toStdString();
        // The new source opens after the run has ended, so it is waited for rather than checked at
        // once.
        EXPECT_TRUE(test::waitUntil(c.opened));
        EXPECT_TRUE(control<QComboBox>("VFormatComboBox")->isEnabled());
    }
}

TEST_F(VideoRangeRun, ClosingTheMainWindowAsksAndWaitsForTheRun)
{
    form.show();
    openAndWaitForPicture(clip("FIRST.AVI", 200));
    control<QLineEdit>("VEdit7")->setText("1");
    control<QLineEdit>("VEdit10")->setText("6");
    control<QDoubleSpinBox>("VSamplingValueTime")->setValue(1);
    int added = 0;
    // On the second frame, the confirmation is answered yes and the window is asked to close. It
    // is still visible inside the handler because the close waits for the run to end.
    QObject::connect(&form.frameStore(), &FrameStore::frameAdded, &form, [&] {
        if (++added == 2) {
            dialogs.answerConfirm(true);
            form.close();
            EXPECT_TRUE(form.isVisible()) << "the main window waits for the run";
        }
    });
    control<QPushButton>("VbtCaptureRange")->click();
    // The run stopped at its second frame, the main window then closed, and the only question
    // asked was the stop confirmation.
    EXPECT_EQ(added, 2);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(video.rangeRunning());
    EXPECT_EQ(dialogs.texts(), QStringList{"Stop Capture range?"});
}

} // namespace
