// The AVI Creator window driven through its controls: inserting slides, the
// current slide and its fields, the enabling rules, "Write AVI", and the
// "Setup" values kept across openings. Run with --screenshot DIR to get a
// picture of the window with ten slides.
#include "avi/avi_creator.h"
#include "avi_writer_probe.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/thumbnail_view.h"
#include "scripted_dialogs.h"
#include "test_support.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Bundles a scratch folder, scripted dialogs, a settings file in that folder and the window. The
// members are built in declaration order, so the creator, made last, finds the others ready.
struct Window {
    test::ScratchDir dir;
    ScriptedDialogs dialogs;
    SettingsStore store{dir.file("settings.ini")};
    // The creator reads the defaults through a lambda that captures this, so a test can change
    // them after the window exists.
    SlideDefaults defaults{1, 2, 1};
    std::unique_ptr<TfAviCreator> creator = make();

    // Called again after a reject to open a fresh window on the same store, which is how the kept
    // Setup values are checked.
    std::unique_ptr<TfAviCreator> make()
    {
        return std::make_unique<TfAviCreator>(dialogs, store, [this] { return defaults; }, nullptr);
    }

    // A missing control fails the test with its name but still returns null, so the caller must
    // not go on using it unchecked.
    template <typename T>
    T* find(const char* name) const
    {
        T* control = creator->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    QStringList makeSlides(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            // Two-digit names keep slide00 to slide09 in name order, and the width 160+i gives
            // each picture its own size; for example, slide 9 is 169x120.
            paths << dir.file(QStringLiteral("slide%1.png").arg(i, 2, 10, QLatin1Char('0')));
            EXPECT_TRUE(test::patternImage(160 + i, 120, quint32(i + 1)).save(paths.back()));
        }
        return paths;
    }

    // Answers the next open-files dialog, then clicks Insert, which puts the files in front of the
    // selected slide.
    void insert(const QStringList& paths)
    {
        dialogs.answerOpenFiles(paths);
        creator->btInsertClick();
    }
};

} // namespace

TEST(AviCreatorWindow, InsertSelectEditAndTheEnablingRules)
{
    Window w;
    auto* view = w.find<ThumbnailView>("SlideView");
    auto* writeAvi = w.find<QPushButton>("btWriteAvi");
    auto* up = w.find<QToolButton>("btUp");
    auto* down = w.find<QToolButton>("btDown");
    // At least the designed minimum, more where the controls need more.
    EXPECT_EQ(w.creator->minimumSize(), QSize(750, 530).expandedTo(w.creator->minimumSizeHint()));
    // Entry 0 is the uncompressed choice, which is why the codec test counts only indexes above 0
    // as listed.
    EXPECT_EQ(w.find<QComboBox>("cbCodec")->itemText(0), "No Compression");
    EXPECT_EQ(w.find<QComboBox>("cbFps")->currentText(), "16");
    EXPECT_EQ(w.find<QComboBox>("cbPixelFormat")->currentText(), "24 Bit");
    EXPECT_EQ(w.find<QComboBox>("cbQuality")->currentText(), "High");

    const QStringList paths = w.makeSlides(10);
    w.insert(paths.mid(0, 8));
    view->selectIndex(3);
    // The order becomes 0,1,2,8,9,3,…,7: paths[8] is at index 3, paths[9] at 4 and the old slide 3
    // at 5.
    w.insert(paths.mid(8));   // in front of slide 3
    ASSERT_EQ(w.creator->slides().count(), 10);
    EXPECT_EQ(view->count(), 10);
    EXPECT_EQ(w.creator->slides().at(3).SlideFileName, paths[8]);
    EXPECT_EQ(w.creator->slides().at(5).SlideFileName, paths[3]);
    // The caption comes from the defaults {1, 2, 1}: effect 1, 2 s duration, 1 s transition.
    EXPECT_EQ(view->caption(4), "Effect: 1;  Duration: 2 sec;  Transition: 1 sec");

    // Runs the enabling rules at once instead of waiting for the timer; with slide 3 selected, Up
    // can move it, and at slide 9 Down cannot.
    w.creator->ControlTimerTimer();
    EXPECT_TRUE(writeAvi->isEnabled());
    EXPECT_TRUE(up->isEnabled());
    view->selectIndex(9);
    w.creator->ControlTimerTimer();
    EXPECT_FALSE(down->isEnabled());

    w.creator->SlideViewClick(4);
    // Slide 4 is paths[9], so its width is 160+9 = 169.
    EXPECT_EQ(w.find<QLabel>("lbSize")->text(), "Size: 169x120 pixels");
    w.find<QComboBox>("cbEffect")->setCurrentIndex(5);
    // Changing a field writes to the current slide at once, and its caption follows.
    w.find<QDoubleSpinBox>("seTransition")->setValue(1.5);
    EXPECT_EQ(view->caption(4), "Effect: 5;  Duration: 2 sec;  Transition: 1.5 sec");
    w.creator->SlideViewClick(0);
    EXPECT_EQ(w.find<QComboBox>("cbEffect")->currentIndex(), 1) << "the fields show the selected slide";
    EXPECT_EQ(view->caption(4), "Effect: 5;  Duration: 2 sec;  Transition: 1.5 sec") << "selection stores nothing";

    if (!test::screenshotFolder().isEmpty()) {
        view->selectIndex(4);
        w.creator->show();
        test::saveScreenshot(*w.creator, QStringLiteral("avi_creator.png"));
    }

    // Yes answers the removal question. Removing the last slide moves the current slide to the new
    // last index, 8, and no scripted answer is left over.
    w.dialogs.answerConfirm(true);
    view->selectIndex(9);
    w.creator->btRemoveClick();
    EXPECT_EQ(w.creator->slides().count(), 9);
    EXPECT_EQ(w.creator->slides().CurrentSlide, 8);
    EXPECT_EQ(w.dialogs.unanswered(), 0);
}

TEST(AviCreatorWindow, WriteAviAndTheSetupKeptAcrossOpenings)
{
    Window w;
    w.find<QSpinBox>("seFrameWidth")->setValue(64);
    w.find<QSpinBox>("seFrameHeight")->setValue(48);
    w.find<QComboBox>("cbFps")->setCurrentText("10");
    w.insert(w.makeSlides(2));
    const QString target = w.dir.file("show.avi");
    w.find<QLineEdit>("edFileName")->setText(target);
    w.creator->btWriteAviClick();
    EXPECT_EQ(w.dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{});
    // Both slides enter by kind 1 over 1 s of 2 s: 1 + 9 + 11 frames each.
    EXPECT_EQ(avitest::probeStream(target).value("nb_read_packets").toString(), "42");
    EXPECT_EQ(avitest::probeStream(target).value("width").toInt(), 64);

    // Writing again over the file asks first; No changes nothing.
    const QByteArray before = [&] { QFile f(target); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    w.dialogs.answerConfirm(false);
    w.creator->btWriteAviClick();
    EXPECT_EQ(w.dialogs.texts(ScriptedDialogs::Kind::Confirm).last(),
              target + " already exists.\r\nDo you want to replace it?");
    QFile after(target);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);

    // Stop, clicked once the first frame is written (the click arrives through
    // the event loop the write lets run), ends the write before the second
    // slide; the file holds the first one.
    w.dialogs.answerConfirm(true);
    auto* bar = w.find<QProgressBar>("ProgressBar1");
    const QMetaObject::Connection firstFrame = QObject::connect(bar, &QProgressBar::valueChanged, [&w](int value) {
        if (value == 1)
            QTimer::singleShot(0, w.creator.get(), [&w] { w.find<QPushButton>("btStop")->click(); });
    });
    w.creator->btWriteAviClick();
    // The lambda holds w by reference, so it is disconnected before anything else writes and moves
    // the bar.
    QObject::disconnect(firstFrame);
    // 21 packets is one slide's share of the 42.
    EXPECT_EQ(avitest::probeStream(target).value("nb_read_packets").toString(), "21");
    EXPECT_FALSE(w.find<QPushButton>("btStop")->isEnabled());

    // Closing empties the slide list; the window made next on the same store must read back the
    // 64x48 written by Setup.
    w.creator->reject();
    EXPECT_EQ(w.creator->slides().count(), 0) << "closing empties the list";
    w.creator = w.make();
    EXPECT_EQ(w.find<QSpinBox>("seFrameWidth")->value(), 64);
    EXPECT_EQ(w.find<QSpinBox>("seFrameHeight")->value(), 48);
}

TEST(AviCreatorWindow, TheCodecListFollowsTheSizeAndRateAndKeepsTheChoice)
{
    Window w;
    auto* codec = w.find<QComboBox>("cbCodec");
    auto* fps = w.find<QComboBox>("cbFps");
    auto* width = w.find<QSpinBox>("seFrameWidth");
    // findText gives -1 when an entry is absent, and entry 0 is the uncompressed choice, so only a
    // real compressor counts as listed.
    const auto listed = [codec](const QString& entry) { return codec->findText(entry) > 0; };
    ASSERT_TRUE(listed("MJPG mjpeg"));
    codec->setCurrentIndex(codec->findText("MJPG mjpeg"));
    // setCurrentIndex does not emit activated, so the signal is sent by hand to register the
    // choice as a user's.
    emit codec->activated(codec->currentIndex());

    // MPEG-1 takes 25 fps, not 16 (62 ms a frame); AMV takes 96 pixels, not 100.
    EXPECT_FALSE(listed("mpg1 mpeg1video"));
    fps->setCurrentText("25");
    EXPECT_TRUE(listed("mpg1 mpeg1video"));
    EXPECT_FALSE(listed("AMVF amv"));
    // The height is set first; emitting the width's editingFinished, which setValue alone does not
    // send, makes the list be built again for 96x96.
    w.find<QSpinBox>("seFrameHeight")->setValue(96);
    width->setValue(96);
    emit width->editingFinished();
    EXPECT_TRUE(listed("AMVF amv"));
    EXPECT_EQ(codec->currentText(), "MJPG mjpeg") << "the choice stays on the same compressor";
    // Going back to 16 fps takes MPEG-1 off the list again.
    fps->setCurrentText("16");
    EXPECT_FALSE(listed("mpg1 mpeg1video"));
}
