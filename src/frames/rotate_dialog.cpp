/*
 * Lets the user pick a quarter turn either way or a half turn with three radio buttons; degrees()
 * reports the checked one as counter-clockwise degrees.
 */
#include "frames/rotate_dialog.h"

#include "platform/ui/dialog_buttons.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

struct RotateChoice {
    const char* name;
    const char* text;
    int degrees;  // counter-clockwise
};

// The order matches buttons_ by index. A clockwise quarter turn is 270° counter-clockwise.
constexpr RotateChoice kChoices[] = {
    {"RadioButton1", "90° Clockwise", 270},
    {"RadioButton2", "90° Counterclockwise", 90},
    {"RadioButton3", "180°", 180},
};

} // namespace

TfRotate::TfRotate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fRotate"));
    setWindowTitle(QStringLiteral("Rotate"));
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QRadioButton(QString::fromUtf8(kChoices[i].text));
        buttons_[i]->setObjectName(QString::fromLatin1(kChoices[i].name));
        layout->addWidget(buttons_[i]);
    }
    // The first button is checked, so an untouched dialog yields 270.
    buttons_[0]->setChecked(true);
    auto* box = OkCancelButtons(*this);
    layout->addWidget(box);
    // The dialog is fixed at its size hint, grown to at least 287×126.
    setFixedSize(sizeHint().expandedTo(QSize(287, 126)));
}

int TfRotate::degrees() const
{
    for (int i = 0; i < 3; ++i) {
        if (buttons_[i]->isChecked())
            return kChoices[i].degrees;
    }
    // If no button is checked, the result falls back to the clockwise value.
    return kChoices[0].degrees;
}
