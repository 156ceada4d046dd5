/*
 * Provides the pages' first contents: an editor view that follows the FrameStore's open, reload
 * and blank requests, and a grey page announcing an empty GIF project.
 */
#include "app/page_placeholders.h"

#include "frames/frame_store.h"
#include "platform/ui/image_view.h"

#include <QLabel>
#include <QVBoxLayout>

QWidget* MakeImageEditorPlaceholder(FrameStore& store)
{
    auto* view = new ImageView;
    view->setObjectName(QStringLiteral("EditorPlaceholder"));
    view->setSelectionEnabled(false);
    // The view is the connections' context: replacing the page drops them.
    auto show = [view, &store](int index) { view->setImage(store.framePicture(index)); };
    QObject::connect(&store, &FrameStore::editorOpenRequested, view, show);
    QObject::connect(&store, &FrameStore::editorReloadRequested, view, show);
    QObject::connect(&store, &FrameStore::editorBlankRequested, view, &ImageView::blank);
    return view;
}

QWidget* MakeGifAnimatorPlaceholder()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("GifPlaceholder"));
    // Without autoFillBackground the palette's Window grey would not be painted behind the label.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    palette.setColor(QPalette::WindowText, QColor(220, 220, 220));
    page->setPalette(palette);
    auto* label = new QLabel(QStringLiteral("The GIF project is empty."), page);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    return page;
}
