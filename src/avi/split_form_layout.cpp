// The splitter window's controls and their places; behaviour is in split_form.cpp.
#include "avi/split_form.h"
#include "platform/ui/named.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr QSize kClientSize{362, 307};


// Auto-default is off, so Enter in a file field does not press the focused button.
QPushButton* button(const char* name, const QString& caption)
{
    auto* pushButton = named(new QPushButton(caption), name);
    pushButton->setFixedWidth(75);
    pushButton->setAutoDefault(false);
    return pushButton;
}

} // namespace

void TSplitForm::buildWindow()
{
    setObjectName(QStringLiteral("SplitForm"));
    setWindowTitle(QStringLiteral("Split AVI file into audio and video files"));
    // The fixed size keeps the window at its client size; the stretch below takes up any extra
    // height.
    setFixedSize(kClientSize);

    auto* explanation = named(new QLabel(QStringLiteral("if \"Source.avi\" is DivX/mp3, then result will be \r\n"
                                                        "- Video.avi (DivX) \r\n- Audio.mp3 (mp3)")),
                              "Label5");
    edit1_ = named(new QLineEdit, "Edit1");
    edit2_ = named(new QLineEdit, "Edit2");
    edit3_ = named(new QLineEdit, "Edit3");
    button2_ = button("Button2", QStringLiteral("Open"));
    button3_ = button("Button3", QStringLiteral("Open"));
    button4_ = button("Button4", QStringLiteral("Open"));

    auto* files = new QGridLayout;
    files->setVerticalSpacing(2);
    const struct {
        const char* labelName;
        const char* caption;
        QLineEdit* edit;
        QPushButton* chooser;
    } rows[] = {
        {"Label1", "Source AVI file", edit1_, button2_},
        {"Label2", "AVI Video output", edit2_, button3_},
        {"Label3", "Audio output", edit3_, button4_},
    };
    // A 6-pixel spacer row goes before each entry except the first. Rows come out as label 0,
    // field 1, spacer 2, label 3, field 4, spacer 5, label 6, field 7.
    int row = 0;
    for (const auto& entry : rows) {
        if (row > 0)
            files->setRowMinimumHeight(row++, 6);
        // The label spans both columns; the field and its Open button share the next row.
        files->addWidget(named(new QLabel(QString::fromLatin1(entry.caption)), entry.labelName), row++, 0, 1, 2);
        files->addWidget(entry.edit, row, 0);
        files->addWidget(entry.chooser, row++, 1);
    }

    progress1_ = named(new QProgressBar, "progress1");
    progress1_->setTextVisible(false);
    progress1_->setFixedHeight(16);
    // A 0…100 range with the text hidden shows the bar as a percentage without a number.
    progress1_->setRange(0, 100);
    progress1_->setValue(0);
    label4_ = named(new QLabel(QStringLiteral("Closed")), "Label4");

    button1_ = button("Button1", QStringLiteral("Run"));
    button5_ = button("Button5", QStringLiteral("Pause"));
    button6_ = button("Button6", QStringLiteral("Close"));
    stop_ = button("btStop", QStringLiteral("Stop"));
    stop_->setToolTip(QStringLiteral("Stops splitting; the unfinished files are removed"));
    // Stop starts hidden; the header says it is shown while a run goes.
    stop_->hide();
    auto* commands = new QHBoxLayout;
    commands->addWidget(button1_);
    commands->addWidget(button5_);
    commands->addWidget(stop_);
    // The stretch pushes Close to the right edge, away from the run controls.
    commands->addStretch(1);
    commands->addWidget(button6_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->addWidget(explanation);
    layout->addSpacing(6);
    layout->addLayout(files);
    layout->addStretch(1);
    layout->addWidget(progress1_);
    layout->addWidget(label4_);
    layout->addSpacing(6);
    layout->addLayout(commands);

    // Parented to the window, the timer is deleted with it; it is not started here.
    timer1_ = named(new QTimer(this), "Timer1");
    timer1_->setInterval(100);
}
