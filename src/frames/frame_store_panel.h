#pragma once
// The left panel of the main window: the FrameStore thumbnails (ImageEnMView1)
// above the buttons "Remove", "Remove All", "Print" and "Save". It mirrors the
// store in the view and asks the user before anything is removed.
#include <QWidget>

class Dialogs;
class FrameStore;
class QPushButton;
class ThumbnailView;

class FrameStorePanel : public QWidget {
    Q_OBJECT
public:
    FrameStorePanel(FrameStore& store, Dialogs& dialogs, QWidget* parent = nullptr);

    ThumbnailView* view() const { return view_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* removeAllButton() const { return removeAll_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* saveButton() const { return save_; }

    // The button handlers.
    void btRemoveClick();
    void btRemoveAllClick();

private:
    QPushButton* makeButton(const QString& name, const QString& text, const QString& hint);
    void updateHint();

    FrameStore& store_;
    Dialogs& dialogs_;
    ThumbnailView* view_;
    QPushButton* remove_;
    QPushButton* removeAll_;
    QPushButton* print_;
    QPushButton* save_;
};
