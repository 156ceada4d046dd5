// The motion detector's controls and their places; behaviour is in motion_detector_form.cpp.
#include "capture/motion_detector_form.h"

#include "platform/ui/image_view.h"
#include "platform/ui/named.h"
#include "platform/ui/minimum_size.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The smallest window allowed; the first size adds 40 × 100 to it, giving 740 × 600.
constexpr QSize kMinimumSize{700, 500};


// Fixed 50-pixel edits for the width and height, whose text sizeValue() turns into a number or 0.
QLineEdit* numberEdit(const char* name, const char* text)
{
    auto* edit = named(new QLineEdit(QString::fromLatin1(text)), name);
    edit->setFixedWidth(50);
    return edit;
}

} // namespace

void TMotionDetForm::buildWindow()
{
    setObjectName(QStringLiteral("MotionDetForm"));
    setWindowTitle(QStringLiteral("Motion Detector"));
    KeepMinimumSize(*this, kMinimumSize.width(), kMinimumSize.height());
    resize(kMinimumSize.width() + 40, kMinimumSize.height() + 100);

    comboBox1_ = named(new QComboBox, "ComboBox1");
    listBox1_ = named(new QListWidget, "ListBox1");
    listBox1_->setFixedHeight(64);
    comboBox2_ = named(new QComboBox, "ComboBox2");
    frameEdit_ = named(new QSpinBox, "FrameEdit");
    // The rate stays within the 1 to 30 frames a second the recorder accepts, starting at 10.
    frameEdit_->setRange(1, 30);
    frameEdit_->setValue(10);
    // The defaults ask the device for 320 × 240.
    edit1_ = numberEdit("Edit1", "320");
    edit2_ = numberEdit("Edit2", "240");

    auto* source = named(new QGroupBox(QStringLiteral(" Source ")), "GroupBox1");
    auto* grid = new QGridLayout(source);
    grid->addWidget(named(new QLabel(QStringLiteral("Video Input")), "Label1"), 0, 0);
    grid->addWidget(comboBox1_, 1, 0);
    grid->addWidget(named(new QLabel(QStringLiteral("Video Source")), "Label3"), 2, 0);
    grid->addWidget(comboBox2_, 3, 0);
    grid->addWidget(named(new QLabel(QStringLiteral("Supported formats:")), "Label2"), 0, 1);
    // The format list spans rows 1 to 3, beside both combo boxes and the Video Source label.
    grid->addWidget(listBox1_, 1, 1, 3, 1);
    auto* numbers = new QFormLayout;
    numbers->addRow(named(new QLabel(QStringLiteral("FrameRate:")), "Label5"), frameEdit_);
    numbers->addRow(named(new QLabel(QStringLiteral("Width")), "Label6"), edit1_);
    numbers->addRow(named(new QLabel(QStringLiteral("Height")), "Label7"), edit2_);
    // The rate, width and height form fills all four rows of the third column, which gets no
    // stretch, so only the first two columns share extra width.
    grid->addLayout(numbers, 0, 2, 4, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    btCapture_ = named(new QPushButton(QStringLiteral("Capture")), "btCapture");
    // Checkable, so its checked state is the capture state that btCaptureClick() receives.
    btCapture_->setCheckable(true);
    // Not auto-default, so Enter in the dialog does not toggle capture.
    btCapture_->setAutoDefault(false);
    btCapture_->setFixedSize(75, 40);
    imageEnView3_ = named(new QLabel, "ImageEnView3");
    imageEnView3_->setFrameShape(QFrame::Box);
    // Only the height is fixed here; resizeEvent() sets the width, and NewFrame() fits the graph
    // inside it.
    imageEnView3_->setFixedHeight(40);
    imageEnView3_->setAlignment(Qt::AlignCenter);
    imageEnView3_->setStyleSheet(QStringLiteral("background: black"));
    auto* controls = new QHBoxLayout;
    controls->addWidget(source, 1);
    auto* captureColumn = new QVBoxLayout;
    // The stretch pushes the button and graph down to the bottom of the controls row.
    captureColumn->addStretch(1);
    auto* captureRow = new QHBoxLayout;
    captureRow->addWidget(btCapture_);
    captureRow->addWidget(imageEnView3_);
    captureColumn->addLayout(captureRow);
    controls->addLayout(captureColumn);

    modeLabel_ = named(new QLabel, "ModeLabel");
    QFont bold = modeLabel_->font();
    bold.setBold(true);
    modeLabel_->setFont(bold);
    modeLabel_->setToolTip(QStringLiteral("Status"));
    modeLabel_->setMinimumWidth(80);
    // The label reads Pause in green before any capture starts.
    showMode(MotionMode::Pause);
    label4_ = named(new QLabel, "Label4");
    // A drive-letter default would make a file of that odd name in the
    // working folder here: the same name in the user's documents folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    filenameEdit1_ = named(new QLineEdit(QDir(documents).filePath(QStringLiteral("cap.avi"))), "FilenameEdit1");
    filenameEdit1_->setToolTip(filenameEdit1_->text());
    filenameButton_ = named(new QPushButton(QStringLiteral("...")), "FilenameEdit1Button");
    filenameButton_->setFixedWidth(24);
    // As with the Capture button, Enter does not open the file dialog.
    filenameButton_->setAutoDefault(false);
    auto* status = new QHBoxLayout;
    status->addWidget(modeLabel_);
    // The format text takes the spare width of the status row.
    status->addWidget(label4_, 1);
    status->addWidget(named(new QLabel(QStringLiteral("Output file:")), "Label8"));
    status->addWidget(filenameEdit1_);
    status->addWidget(filenameButton_);

    imageEnView1_ = named(new ImageView, "ImageEnView1");
    imageEnView1_->setBackground(Qt::black);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(controls);
    layout->addLayout(status);
    // The live picture takes all remaining height.
    layout->addWidget(imageEnView1_, 1);

    // The name timer1_ is found by; its timeout is connected in connectControls().
    timer1_.setObjectName(QStringLiteral("Timer1"));
}
