#include "app/image_editor_wiring.h"

#include "app/main_window.h"
#include "frames/editor_progress_bar.h"
#include "frames/frame_store.h"
#include "frames/frame_store_panel.h"
#include "frames/image_editor_page.h"
#include "frames/print_frames.h"
#include "platform/image/save_options.h"
#include "platform/ui/thumbnail_view.h"

namespace {

// The frame store as the editor, saving and printing see it: files and
// captions in list order, and thumbnails redrawn when a file changes.
class StoreFrames : public EditorFrames {
public:
    StoreFrames(FrameStore& store, ThumbnailView& thumbnails) : store_(store), thumbnails_(thumbnails) {}

    int frameCount() const override { return store_.count(); }
    QString framePath(int index) const override { return store_.framePath(index); }
    QString frameCaption(int index) const override { return store_.captions().value(index); }
    void frameChanged(int index, const QImage& picture) override { thumbnails_.setThumbnail(index, picture); }

private:
    FrameStore& store_;
    ThumbnailView& thumbnails_;
};

// What the three commands keep for the whole run: the writer options and
// print layout the user last chose.
class ImageEditorBinding : public QObject {
public:
    explicit ImageEditorBinding(TForm1& form)
        : QObject(&form),
          frames(form.frameStore(), *form.frameStorePanel().view()),
          progress(form.progressBar())
    {
    }

    StoreFrames frames;
    WidgetProgressBar progress;
    ImageSaveOptions saveOptions;
    PrintLayout printLayout;
};

void followFrameStore(FrameStore& store, ImageEditorPage& page)
{
    QObject::connect(&store, &FrameStore::editorOpenRequested, &page, &ImageEditorPage::frameSelected);
    QObject::connect(&store, &FrameStore::editorReloadRequested, &page, [&page](int index) {
        page.setEditorIndex(index);
        page.openFrameInEditor();
    });
    QObject::connect(&store, &FrameStore::editorBlankRequested, &page, &ImageEditorPage::blank);
    QObject::connect(&store, &FrameStore::editorOptionPageRequested, &page, &ImageEditorPage::optionSwitch);
    // A new frame's thumbnail is highlighted, so the editor follows it:
    // after a range capture, what the user sees highlighted is what "Apply"
    // changes.
    QObject::connect(&store, &FrameStore::frameAdded, &page, [&store, &page](int index) {
        store.setEditorIndex(index);
        page.frameAdded(index);
    });
}

} // namespace

ImageEditorPage& InstallImageEditor(TForm1& form, ImageSaveChooser chooseName)
{
    auto* binding = new ImageEditorBinding(form);  // owned by form
    auto* page = new ImageEditorPage(binding->frames, form.dialogs(), binding->progress);
    page->setObjectName(QStringLiteral("ImageEditorPage"));
    form.installPage(TForm1::ImageEditorPage, page);
    followFrameStore(form.frameStore(), *page);

    form.installCommand(TForm1::Command::SaveFrames, [&form, binding, chooseName] {
        saveFrames(binding->frames, form.settings(), form.dialogs(), binding->progress, binding->saveOptions,
                   chooseName, &form);
    });
    form.installCommand(TForm1::Command::Print, [&form, binding] {
        printFrames(binding->frames, binding->progress, form.dialogs(), binding->printLayout, &form);
    });
    return *page;
}
