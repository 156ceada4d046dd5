#pragma once
// TfCropArea: the "Cropping area" dialog of the editor's "fine tune"
// button. It shows the picture's size and lets the user type the cropping
// rectangle; the editor reads the four fields back.
#include <QDialog>
#include <QRect>

class QLineEdit;

class TfCropArea : public QDialog {
    Q_OBJECT
public:
    TfCropArea(const QSize& pictureSize, const QRect& cropRect, QWidget* parent = nullptr);

    QLineEdit* leftEdit() const { return left_; }
    QLineEdit* topEdit() const { return top_; }
    QLineEdit* widthEdit() const { return width_; }
    QLineEdit* heightEdit() const { return height_; }

private:
    QLineEdit* left_;
    QLineEdit* top_;
    QLineEdit* width_;
    QLineEdit* height_;
};
