/*
 * Builds Qt's own save dialog with two additions: a scaled preview of the picture and an
 * "Advanced" button that opens SaveOptionsDialog for the extension the user is heading for. The
 * constructor applies the request's filters, its 1-based preselected filter and its file name. It
 * then places the preview and the button in a new column of the dialog's grid. typedName_ follows
 * the user's edits, so that after a filter change a name whose last dot does not start a savable
 * picture extension is put back as typed. runImageSaveDialog runs the dialog modally, copies the
 * options back even on Cancel, and returns an answer only when it is accepted with a path.
 */
#include "frames/image_save_dialog.h"

#include "frames/save_options_dialog.h"
#include "platform/image/image_file.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

constexpr int kPreviewSide = 180;

} // namespace

ImageSaveDialog::ImageSaveDialog(const SaveFileRequest& request, const QImage& preview,
                                 const ImageSaveOptions& options, QWidget* parent)
    : QFileDialog(parent, request.title, request.directory), options_(options), preview_(new QLabel)
{
    setObjectName(QStringLiteral("ImageSaveDialog"));
    // Our own widgets go into the dialog's layout, which only Qt's dialog has.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters(request.filters);
    // filterIndex counts from 1, so 2 with three filters selects filters[1]; 0 or a value past the
    // end leaves Qt's default filter.
    if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size())
        selectNameFilter(request.filters[request.filterIndex - 1]);
    selectFile(request.fileName);
    typedName_ = request.fileName;
    // "fileNameEdit" is the object name of the name field inside Qt's own dialog; if it is not
    // found, typedName_ keeps the offered name and the filter hook below does nothing.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(name, &QLineEdit::textEdited, this, [this](const QString& text) { typedName_ = text; });
    // Runs after the dialog's own reaction to the new format.
    connect(this, &QFileDialog::filterSelected, this, &ImageSaveDialog::keepNameWithoutPictureExtension);

    preview_->setObjectName(QStringLiteral("lbPreview"));
    preview_->setFixedSize(kPreviewSide, kPreviewSide);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFrameShape(QFrame::StyledPanel);
    // The picture is shrunk to at most 176 pixels on its longer side, with its aspect ratio kept,
    // so it sits inside the 180-pixel framed label; a null picture leaves the label empty.
    if (!preview.isNull())
        preview_->setPixmap(QPixmap::fromImage(
            preview.scaled(kPreviewSide - 4, kPreviewSide - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    auto* advanced = new QPushButton(QStringLiteral("Advanced"));
    advanced->setObjectName(QStringLiteral("btAdvanced"));
    connect(advanced, &QPushButton::clicked, this, &ImageSaveDialog::btAdvancedClick);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int column = grid->columnCount();
        // The preview spans every row but the last in the new rightmost column, and the button
        // takes that column's last row; a layout that is not a grid gets neither widget.
        grid->addWidget(preview_, 0, column, grid->rowCount() - 1, 1, Qt::AlignTop);
        grid->addWidget(advanced, grid->rowCount() - 1, column);
    }
}

QString ImageSaveDialog::filterExtension(const QString& filter)
{
    // Takes the first "(*.ext" in the filter, so "PNG (*.png *.bmp)" gives ".png" with its dot; a
    // filter without such a pattern gives an empty string.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\(\\*(\\.[^) ;]+)")).match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString ImageSaveDialog::chosenExtension() const
{
    const QStringList files = selectedFiles();
    const QString suffix = files.isEmpty() ? QString() : QFileInfo(files.first()).suffix();
    // A suffix typed in the name wins over the selected filter, so "shot.jpg" gives jpg whatever
    // format is chosen.
    return suffix.isEmpty() ? filterExtension(selectedNameFilter()) : suffix;
}

void ImageSaveDialog::keepNameWithoutPictureExtension()
{
    auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name)
        return;
    // mid(dot) keeps the dot. If "a.png" was typed, the dialog's rewrite to "a.jpg" for JPEG is
    // accepted and remembered; if "Frame 1.5" was typed, the dialog's rewrite is undone.
    const int dot = int(typedName_.lastIndexOf(u'.'));
    if (dot >= 0 && ImageFile::canSave(typedName_.mid(dot))) {
        typedName_ = name->text(); // a real extension follows the format
        return;
    }
    name->setText(typedName_);
}

void ImageSaveDialog::btAdvancedClick()
{
    // The options change only when the user confirms the options dialog with OK.
    SaveOptionsDialog dialog(chosenExtension(), options_, this);
    if (dialog.exec() == QDialog::Accepted)
        options_ = dialog.options();
}

SaveFileAnswer ImageSaveDialog::answer() const
{
    const QStringList files = selectedFiles();
    // A selected filter that is not in the list gives indexOf -1, so the answer's entry is 0.
    return {files.isEmpty() ? QString() : files.first(), int(nameFilters().indexOf(selectedNameFilter())) + 1};
}

std::optional<SaveFileAnswer> runImageSaveDialog(QWidget* parent, const SaveFileRequest& request,
                                                 const QImage& preview, ImageSaveOptions& options)
{
    ImageSaveDialog dialog(request, preview, options, parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The options are copied back before acceptance is checked, so changes made under "Advanced"
    // survive Cancel.
    options = dialog.options();
    // An accepted dialog with no selected file also yields no answer.
    if (!accepted || dialog.answer().path.isEmpty())
        return std::nullopt;
    return dialog.answer();
}
