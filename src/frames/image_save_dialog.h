#pragma once
// The picture save dialog: a file chooser with the format list, a preview of
// the picture to be saved and an "Advanced" button for the chosen format's
// writer options. Saving frames and splitting a GIF use it.
#include "platform/image/save_options.h"
#include "platform/ui/dialogs.h"

#include <QFileDialog>
#include <QImage>

class QLabel;
class QLineEdit;

class ImageSaveDialog : public QFileDialog {
    Q_OBJECT
public:
    ImageSaveDialog(const SaveFileRequest& request, const QImage& preview, const ImageSaveOptions& options,
                    QWidget* parent = nullptr);

    ImageSaveOptions options() const { return options_; }
    // The chosen path and 1-based format entry.
    SaveFileAnswer answer() const;

    void btAdvancedClick();

    // The dialog's extension for a filter text "Text (*.ext)".
    static QString filterExtension(const QString& filter);

private:
    QString chosenExtension() const;
    void keepNameWithoutPictureExtension();

    // The name as the user last typed or was offered it: the file dialog
    // would take a caption's last dot for an extension and replace the rest.
    QString typedName_;

    ImageSaveOptions options_;
    QLabel* preview_;
};

// Runs the dialog modally; options keep what "Advanced" changed, also on Cancel.
std::optional<SaveFileAnswer> runImageSaveDialog(QWidget* parent, const SaveFileRequest& request,
                                                 const QImage& preview, ImageSaveOptions& options);
