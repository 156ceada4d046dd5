/*
 * Builds the GIF animator page around a GifProject that the page owns, then joins it to the main
 * window. The page becomes a tab, "Save GIF" calls it, and the shell's GIF-frame count reads the
 * project. Opened GIFs are recorded on the form, and form.gifImporter forwards paths to the page.
 * The page's control rows join the ControlTimer table, then one immediate pass sets their enabled
 * state.
 */
#include "app/gif_animator_wiring.h"

#include "app/main_window.h"
#include "frames/frame_store.h"
#include "frames/save_frames.h"
#include "gif/gif_page.h"
#include "gif/gif_project.h"
#include "gif/image_series_dialog.h"
#include "platform/ui/dialogs.h"

#include <QFileInfo>
#include <QTabWidget>

namespace {

// The project lives as long as the page that edits it.
class GifAnimator : public GifAnimatorPage {
public:
    // The base is built first and takes a reference to the project; project_ takes ownership
    // afterwards, which leaves the object at the same address, so that reference stays valid as
    // long as the page exists.
    GifAnimator(std::unique_ptr<GifProject> project, TForm1& form, TForm22& series)
        : GifAnimatorPage(*project, form.dialogs(), form.progressBar(), series), project_(std::move(project))
    {
    }

private:
    std::unique_ptr<GifProject> project_;
};

} // namespace

GifAnimatorPage& InstallGifAnimator(TForm1& form)
{
    auto* series = new TForm22(form.dialogs(), &form);
    auto project = std::make_unique<GifProject>(form.frameStore());
    // The reference is taken before the move, so the count lambda below can still reach the
    // project after the page owns it.
    GifProject& model = *project;
    auto* page = new GifAnimator(std::move(project), form, *series);
    page->showPage = [&form] {
        if (auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl2")))
            pages->setCurrentIndex(TForm1::GifAnimatorPage);
    };
    page->resolution = [&form] { return form.settings().resolution; };
    page->splitChooser = imageSaveDialogChooser(&form);
    form.installPage(TForm1::GifAnimatorPage, page);
    form.installCommand(TForm1::Command::SaveGif, [page] { page->saveGif(); });
    form.setGifFrameCount([&model] { return model.count(); });
    page->gifOpened = [&form](const QString& path) {
        form.currentSourceFile = path;
        // The source file is recorded for any path; the imported-GIF path and name are set only
        // when the file exists on disk.
        if (QFileInfo::exists(path)) {
            form.importedGifPath = path;
            form.importedGifName = QFileInfo(path).fileName();
        }
    };
    form.gifImporter = [page](const QString& path) { page->importGif(path); };
    for (const GifAnimatorPage::ControlRow& row : page->controlRows())
        form.addControlRule(row.control, row.enabledWhen);
    form.ControlTimerTimer();
    return *page;
}
