/*
 * Creates the AVI Creator as a child of the main window and gives it two ways to open: the menu
 * command, and the GIF page's export, which first loads the GIF project's frames under a progress
 * bar. The defaults and examples lambdas hold the Options dialog by reference, so they read its
 * current values each time they are called.
 */
#include "app/avi_creator_wiring.h"

#include "app/main_window.h"
#include "app/options_dialog.h"
#include "avi/avi_creator.h"
#include "gif/gif_page.h"
#include "gif/gif_project.h"
#include "platform/ui/guards.h"

TfAviCreator& InstallAviCreator(TForm1& form, SettingsStore& store)
{
    TfOptions& options = form.options();
    const auto defaults = [&options] {
        // A negative transition kind is clamped to 0 before the unsigned conversion, so -1 becomes
        // 0 rather than a huge value.
        return SlideDefaults{uint32_t(std::max(options.transitionKind(), 0)), options.duration(),
                             options.transitionTime()};
    };
    const auto examples = [&options](int effect) {
        options.selectAviCreatorPage();
        options.setTransitionKind(effect);
        options.exec();
    };
    auto* creator = new TfAviCreator(form.dialogs(), store, defaults, examples, &form);
    form.installCommand(TForm1::Command::CreateAvi, [creator] { creator->exec(); });
    return *creator;
}

void ConnectExportToAvi(GifAnimatorPage& page, TfAviCreator& creator, TForm1& form)
{
    // Captures page, creator and form by reference, so all three must outlive the page's
    // exportToAvi.
    page.exportToAvi = [&page, &creator, &form] {
        const GifProject& project = page.project();
        {
            ProgressBarGuard bar(form.progressBar(), 100);
            creator.ImportGifProject({project.globalSize, project.background.rgb(), project.framePaths()},
                                     ScaledBarProgressReport(bar));
        }
        creator.exec();
    };
    form.ControlTimerTimer();
}
