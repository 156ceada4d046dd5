/*
 * Builds the fixed-size "Image Size" dialog: width and height line edits that both start at "1",
 * an Antialiasing box that starts checked, and OK/Cancel buttons from OkCancelButtons. No
 * validator is set on the fields here, so callers read and check the text through the accessors
 * after exec.
 */
#include "frames/image_size_dialog.h"

#include "platform/ui/dialog_buttons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfImageSize::TfImageSize(QWidget* parent)
    : QDialog(parent), width_(new QLineEdit(QStringLiteral("1"))), height_(new QLineEdit(QStringLiteral("1"))),
      antialiasing_(new QCheckBox(QStringLiteral("Antialiasing")))
{
    setObjectName(QStringLiteral("fImageSize"));
    setWindowTitle(QStringLiteral("Image Size"));
    width_->setObjectName(QStringLiteral("edWidth"));
    height_->setObjectName(QStringLiteral("edHeight"));
    antialiasing_->setObjectName(QStringLiteral("cbAntialiasing"));
    antialiasing_->setChecked(true);

    auto* group = new QGroupBox(QStringLiteral(" Image size (pixels) "));
    auto* fields = new QFormLayout(group);
    fields->addRow(QStringLiteral("Width:"), width_);
    fields->addRow(QStringLiteral("Height:"), height_);

    auto* buttons = OkCancelButtons(*this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(antialiasing_);
    layout->addWidget(buttons);
    // The dialog is sized to its layout's hint but never smaller than 287 by 161, and fixing that
    // size stops the user from resizing it.
    setFixedSize(sizeHint().expandedTo(QSize(287, 161)));
}
