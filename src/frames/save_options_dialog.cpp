/*
 * Builds a form holding only the controls for one extension's writer options, then merges them
 * back into a copy of the starting options. The constructor normalises the extension and creates
 * just the controls of that format, leaving the other pointers null. options() starts from the
 * stored options_ and overwrites only the fields whose control exists, so settings of other
 * formats pass through unchanged.
 */
#include "frames/save_options_dialog.h"

#include "platform/ui/dialog_buttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The value is set after the range, so a stored value outside it is clamped.
QSpinBox* spin(int minimum, int maximum, int value, const char* name)
{
    auto* box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

QCheckBox* check(const QString& text, bool checked, const char* name)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    return box;
}

} // namespace

SaveOptionsDialog::SaveOptionsDialog(const QString& extension, const ImageSaveOptions& options, QWidget* parent)
    : QDialog(parent), options_(options)
{
    setObjectName(QStringLiteral("SaveOptionsDialog"));
    setWindowTitle(QStringLiteral("Advanced"));
    auto* form = new QFormLayout;
    // This lowercases and removes every dot, so ".JPG" becomes "jpg".
    const QString format = extension.toLower().remove(u'.');
    if (format == u"jpg" || format == u"jpeg" || format == u"jpe") {
        jpegQuality_ = spin(1, 100, options.jpegQuality, "seJpegQuality");
        progressive_ = check(QStringLiteral("Progressive"), options.jpegProgressive, "cbProgressive");
        form->addRow(QStringLiteral("Quality:"), jpegQuality_);
        form->addRow(progressive_);
    } else if (format == u"png") {
        pngLevel_ = spin(0, 9, options.pngCompression, "sePngCompression");
        form->addRow(QStringLiteral("Compression level:"), pngLevel_);
    } else if (format == u"tif" || format == u"tiff") {
        tiffCompression_ = new QComboBox;
        tiffCompression_->setObjectName(QStringLiteral("cbTiffCompression"));
        tiffCompression_->addItems({QStringLiteral("None"), QStringLiteral("LZW"), QStringLiteral("Deflate (ZIP)"),
                                    QStringLiteral("PackBits"), QStringLiteral("JPEG")});
        // The item order must follow TiffCompression's numbering, because options() casts the
        // index straight back.
        tiffCompression_->setCurrentIndex(int(options.tiffCompression));
        // TIFF reuses the same jpegQuality field that the JPEG controls edit.
        jpegQuality_ = spin(1, 100, options.jpegQuality, "seJpegQuality");
        form->addRow(QStringLiteral("Compression:"), tiffCompression_);
        form->addRow(QStringLiteral("JPEG quality:"), jpegQuality_);
    } else if (format == u"jp2" || format == u"j2k") {
        jpeg2000Quality_ = spin(1, 100, options.jpeg2000Quality, "seJpeg2000Quality");
        form->addRow(QStringLiteral("Quality (100 = lossless):"), jpeg2000Quality_);
    } else if (format == u"tga") {
        tgaRle_ = check(QStringLiteral("Run-length compression"), options.tgaRle, "cbTgaRle");
        form->addRow(tgaRle_);
    } else {
        // For formats with no controls, options() returns options_ unchanged.
        form->addRow(new QLabel(QStringLiteral("This format has no options.")));
    }
    auto* buttons = OkCancelButtons(*this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

ImageSaveOptions SaveOptionsDialog::options() const
{
    // Fields without a control keep the values passed to the constructor.
    ImageSaveOptions result = options_;
    if (jpegQuality_)
        result.jpegQuality = jpegQuality_->value();
    if (progressive_)
        result.jpegProgressive = progressive_->isChecked();
    if (pngLevel_)
        result.pngCompression = pngLevel_->value();
    if (tiffCompression_)
        result.tiffCompression = static_cast<TiffCompression>(tiffCompression_->currentIndex());
    if (jpeg2000Quality_)
        result.jpeg2000Quality = jpeg2000Quality_->value();
    if (tgaRle_)
        result.tgaRle = tgaRle_->isChecked();
    return result;
}
