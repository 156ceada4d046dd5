/*
 * Builds the thumbnail view above four buttons and keeps the view in step with FrameStore through
 * its signals. Added frames get a thumbnail from the picture already in hand. A restore rebuilds
 * the view from the store's paths. Removals, clears and programmatic selections are mirrored one
 * for one, and the user's selections go back to the store. Of the four buttons, only Remove and
 * Remove All are connected here: they ask for confirmation through Dialogs before calling the
 * store, then refresh the hint.
 */
#include "frames/frame_store_panel.h"

#include "frames/frame_store.h"
#include "frames/work_bitmap.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/thumbnail_view.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

FrameStorePanel::FrameStorePanel(FrameStore& store, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), store_(store), dialogs_(dialogs), view_(new ThumbnailView(this))
{
    view_->setObjectName(QStringLiteral("ImageEnMView1"));
    view_->setThumbnailSize(QSize(200, 120));
    // Thumbnails for file entries are read through ReadWorkBitmap when they come into view, not
    // when they are added.
    view_->setThumbnailLoader(ReadWorkBitmap);

    remove_ = makeButton(QStringLiteral("btRemove"), QStringLiteral("Remove"), QStringLiteral("Removes the selected image"));
    removeAll_ = makeButton(QStringLiteral("btRemoveAll"), QStringLiteral("Remove All"), QStringLiteral("Removes all images"));
    print_ = makeButton(QStringLiteral("btPrint"), QStringLiteral("Print"), QStringLiteral("Prints an images"));
    save_ = makeButton(QStringLiteral("btSave"), QStringLiteral("Save"), QStringLiteral("Saves an images to disk"));

    auto* buttons = new QGridLayout;
    buttons->setSpacing(4);
    buttons->addWidget(remove_, 0, 0);
    buttons->addWidget(removeAll_, 0, 1);
    buttons->addWidget(print_, 1, 0);
    buttons->addWidget(save_, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);

    connect(remove_, &QPushButton::clicked, this, &FrameStorePanel::btRemoveClick);
    connect(removeAll_, &QPushButton::clicked, this, &FrameStorePanel::btRemoveAllClick);
    // The store passes the selection on to the editor only while the editor page is shown.
    connect(view_, &ThumbnailView::userSelected, &store_, &FrameStore::userSelected);

    // Thumbnails are made from the files when shown, so ten thousand frames
    // cost no more memory than the few on screen.
    connect(&store_, &FrameStore::frameAdded, view_, [this](int index, const QImage& picture, const QString& caption) {
        // View positions and store positions match, because every change is applied to both in the
        // same order, so the store's index finds the path that belongs at the view's new slot.
        const int added = view_->addThumbnailFile(store_.framePath(index), caption);
        // The new thumbnail is shown at once: make it from the picture in
        // hand rather than read its file back.
        view_->setThumbnail(added, picture);
        view_->selectIndex(added);
    });
    connect(&store_, &FrameStore::restored, view_, [this] {
        // The view is emptied first so thumbnails already shown are not listed twice; only paths
        // and captions are given, and pictures load on demand.
        view_->clearThumbnails();
        for (int i = 0; i < store_.count(); ++i)
            view_->addThumbnailFile(store_.framePath(i), store_.captions().at(i));
    });
    // Safe to forward the raw index only because view and store keep the same order.
    connect(&store_, &FrameStore::frameRemoved, view_, &ThumbnailView::removeThumbnail);
    connect(&store_, &FrameStore::cleared, view_, &ThumbnailView::clearThumbnails);
    // A selection the store asks for moves the highlight without going back through userSelected.
    connect(&store_, &FrameStore::selectRequested, view_, &ThumbnailView::selectIndex);
}

QPushButton* FrameStorePanel::makeButton(const QString& name, const QString& text, const QString& hint)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setEnabled(false);  // the main window's ControlTimer decides
    return button;
}

void FrameStorePanel::btRemoveClick()
{
    const int selected = view_->selectedIndex();
    // With nothing selected (-1) no question is asked and nothing is removed.
    if (selected >= 0 && dialogs_.confirm(QStringLiteral("Marked image will be deleted. Are you sure?")))
        store_.removeFrame(selected);
    // The hint is refreshed on every path, including when the user answers No.
    updateHint();
}

void FrameStorePanel::btRemoveAllClick()
{
    if (dialogs_.confirm(QStringLiteral("All images will be removed. Are you sure?")))
        store_.removeAllFrames();
    updateHint();
}

void FrameStorePanel::updateHint()
{
    view_->setHint(FrameStore::HintText(store_.count()));
}
