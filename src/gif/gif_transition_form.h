#pragma once
// TTransitForm: the "Transition effects" window of the GIF page's "Demo"
// button. It renders the chosen GIF transition between the two built-in
// sample pictures (white in place of the background colour), steps 0 .. 10,
// and plays the eleven pictures in an endless loop, 100 ms each. Every choice
// in the "Effect" list renders and plays anew; nothing touches the project
// or the disk.
#include <QDialog>

class GifPreviewView;
class QComboBox;
class QProgressBar;

class TTransitForm : public QDialog {
    Q_OBJECT
public:
    explicit TTransitForm(QWidget* parent = nullptr);

    // The "Effect" list's change handler.
    void EffectBoxChange();

private:
    void buildWindow();
    // One rendering of the chosen effect; false when a new choice cut it short.
    bool renderEffect();

    QComboBox* effect_ = nullptr;
    GifPreviewView* result_ = nullptr;
    QProgressBar* progress_ = nullptr;
    bool rendering_ = false;
    // Set when the effect changes while a rendering lets events run.
    bool renderAgain_ = false;
};
