#pragma once
// The save dialog's "Advanced" page: the writer's options for the format of
// one extension (quality, progressive, compression, ...).
#include "platform/image/save_options.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

class SaveOptionsDialog : public QDialog {
    Q_OBJECT
public:
    SaveOptionsDialog(const QString& extension, const ImageSaveOptions& options, QWidget* parent = nullptr);

    // The options with this format's fields as the user set them.
    ImageSaveOptions options() const;

private:
    ImageSaveOptions options_;
    QSpinBox* jpegQuality_ = nullptr;
    QCheckBox* progressive_ = nullptr;
    QSpinBox* pngLevel_ = nullptr;
    QComboBox* tiffCompression_ = nullptr;
    QSpinBox* jpeg2000Quality_ = nullptr;
    QCheckBox* tgaRle_ = nullptr;
};
