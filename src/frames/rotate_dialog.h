#pragma once
// TfRotate, "Rotate": a quarter turn either way or a half turn for every GIF
// frame. Created for one use.
#include <QDialog>

class QRadioButton;

class TfRotate : public QDialog {
    Q_OBJECT
public:
    explicit TfRotate(QWidget* parent = nullptr);
    // Counter-clockwise degrees of the checked button: 270, 90 or 180.
    int degrees() const;
    QRadioButton* button(int index) const { return buttons_[index]; }

private:
    QRadioButton* buttons_[3];
};
