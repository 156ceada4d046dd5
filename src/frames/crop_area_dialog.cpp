/*
 * Builds the fixed-size "Cropping area" dialog. One group shows the picture's width and height as
 * labels. A form shows four line edits prefilled from the crop rectangle, and the accessors hand
 * those edits back to the caller. Each widget gets an object name that findChild can look up.
 */
#include "frames/crop_area_dialog.h"

#include "platform/ui/dialog_buttons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The edit starts with the value as decimal text. The form's layout reparents it to the group box,
// so it needs no parent here and is deleted with the dialog.
QLineEdit* addField(QFormLayout* form, const QString& label, const char* name, int value)
{
    auto* edit = new QLineEdit(QString::number(value));
    edit->setObjectName(QLatin1String(name));
    form->addRow(label, edit);
    return edit;
}

} // namespace

TfCropArea::TfCropArea(const QSize& pictureSize, const QRect& cropRect, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfCropArea"));
    setWindowTitle(QStringLiteral("Cropping area"));

    auto* sizeGroup = new QGroupBox(QStringLiteral(" Image size (pixels) "));
    auto* sizeLayout = new QVBoxLayout(sizeGroup);
    auto* widthLabel = new QLabel(QStringLiteral("Width: ") + QString::number(pictureSize.width()));
    auto* heightLabel = new QLabel(QStringLiteral("Height: ") + QString::number(pictureSize.height()));
    widthLabel->setObjectName(QStringLiteral("lbImageWidth"));
    heightLabel->setObjectName(QStringLiteral("lbImageHeight"));
    sizeLayout->addWidget(widthLabel);
    sizeLayout->addWidget(heightLabel);

    auto* areaGroup = new QGroupBox(QStringLiteral(" Cropping area (pixels) "));
    auto* form = new QFormLayout(areaGroup);
    // The rows appear as width, height, left, top. The fields only hold text, so the caller must
    // parse what the user typed.
    width_ = addField(form, QStringLiteral("Width:"), "edWidth", cropRect.width());
    height_ = addField(form, QStringLiteral("Height:"), "edHeight", cropRect.height());
    // QRect's left() and top() are the rectangle's first column and row in picture pixels.
    left_ = addField(form, QStringLiteral("Left:"), "edLeft", cropRect.left());
    top_ = addField(form, QStringLiteral("Top:"), "edTop", cropRect.top());

    auto* buttons = OkCancelButtons(*this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sizeGroup);
    layout->addWidget(areaGroup);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
}
