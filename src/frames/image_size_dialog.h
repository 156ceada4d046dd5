#pragma once
// TfImageSize, "Image Size": the width and height every GIF frame is scaled
// to, and whether to scale smoothly. Created for one use.
#include <QDialog>

class QCheckBox;
class QLineEdit;

class TfImageSize : public QDialog {
    Q_OBJECT
public:
    explicit TfImageSize(QWidget* parent = nullptr);
    QLineEdit* widthEdit() const { return width_; }
    QLineEdit* heightEdit() const { return height_; }
    QCheckBox* antialiasing() const { return antialiasing_; }

private:
    QLineEdit* width_;
    QLineEdit* height_;
    QCheckBox* antialiasing_;
};
