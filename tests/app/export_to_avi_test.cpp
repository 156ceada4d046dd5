// "Export to AVI" on the GIF page: the GIF project's frames become the AVI
// Creator's slides, in project order, at the GIF's size, and the AVI Creator
// opens with them.
#include "app/avi_creator_wiring.h"
#include "app/gif_animator_wiring.h"
#include "app/main_window.h"
#include "app/options_dialog.h"
#include "avi/avi_creator.h"
#include "frames/frame_store.h"
#include "gif/gif_page.h"
#include "gif/gif_project.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/thumbnail_view.h"

#include "scripted_dialogs.h"
#include "test_support.h"

#include <QApplication>
#include <QListWidget>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

TEST(ExportToAvi, TheGifFramesBecomeTheSlidesInProjectOrderAndTheCreatorOpens)
{
    test::ScratchDir documents;
    test::ScratchDir config;
    ScriptedDialogs dialogs;
    SettingsStore store(config.file(QStringLiteral("Kelvara 7.7.ini")));
    TForm1 form(dialogs, store, documents.path());
    GifAnimatorPage& page = InstallGifAnimator(form);
    TfAviCreator& creator = InstallAviCreator(form, store);
    ConnectExportToAvi(page, creator, form);
    auto* button = page.findChild<QToolButton*>(QStringLiteral("SpeedButton24"));
    ASSERT_NE(button, nullptr);
    const auto click = [&](const char* name) {
        form.ControlTimerTimer();
        page.findChild<QToolButton*>(QLatin1String(name))->click();
    };

    form.frameStore().addFrame(test::patternImage(64, 48, 1), QStringLiteral("a"));
    click("SpeedButton23");
    form.ControlTimerTimer();
    ASSERT_EQ(page.project().count(), 1);
    EXPECT_FALSE(button->isEnabled()) << "one frame is no slide show";

    form.frameStore().removeAllFrames();
    form.frameStore().addFrame(test::patternImage(80, 40, 2), QStringLiteral("b"));
    form.frameStore().addFrame(test::patternImage(32, 60, 3), QStringLiteral("c"));
    click("SpeedButton23");   // the project: a, b, c, a 80 x 60 canvas
    // Move the last frame up: the project order is no longer the file order.
    auto* list = page.findChild<QListWidget*>(QStringLiteral("ListBox3"));
    list->setCurrentRow(2);
    click("SpeedButton17");
    const GifProject& project = page.project();
    ASSERT_EQ(project.count(), 3);
    ASSERT_EQ(project.NumGif, (std::vector<int>{0, 2, 1}));
    form.options().setTransitionKind(4);
    form.ControlTimerTimer();
    EXPECT_TRUE(button->isEnabled());

    QStringList slideFiles;
    QSize frameSize;
    int thumbnails = -1;
    // The import lets events run before the window opens: look once it is up.
    std::function<void()> whenOpen = [&] {
        if (QApplication::activeModalWidget() != &creator) {
            QTimer::singleShot(0, whenOpen);
            return;
        }
        for (const Slide& slide : creator.slides().slides()) {
            slideFiles << slide.SlideFileName;
            EXPECT_EQ(slide.SlideEffect, 4u) << "the Options defaults";
            EXPECT_EQ(QSize(slide.SlideImageWidth, slide.SlideImageHeight), QSize(80, 60));
        }
        frameSize = QSize(creator.findChild<QSpinBox*>(QStringLiteral("seFrameWidth"))->value(),
                          creator.findChild<QSpinBox*>(QStringLiteral("seFrameHeight"))->value());
        thumbnails = creator.findChild<ThumbnailView*>(QStringLiteral("SlideView"))->count();
        creator.reject();
    };
    QTimer::singleShot(0, whenOpen);
    button->click();
    EXPECT_EQ(slideFiles, project.framePaths());
    EXPECT_EQ(frameSize, QSize(80, 60));
    EXPECT_EQ(thumbnails, 3);
    EXPECT_EQ(form.progressBar()->value(), 0);
    EXPECT_EQ(dialogs.unanswered(), 0);
}
