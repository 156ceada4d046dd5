/*
 * Shows a print preview of a list of pictures beside a panel of layout controls, and prints them
 * with that same layout. The constructor builds the preview over an owned high-resolution printer.
 * The preview's paintRequested signal calls printPictures with the layout read back from the
 * controls at that moment. buildChoices creates the controls from the starting layout and routes
 * every change to choicesChanged, which repaints the preview. Printer set-up repaints only when
 * accepted, and printing first goes through the system print dialog. A KelvaraError from
 * printPictures is shown through dialogs_.error on both the preview path and the print path.
 */
#include "frames/print_frames_dialog.h"

#include "platform/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/decimal_spin_box.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Pairs a combo box text with its alignment; kPositions order is the combo box item order, so
// layout() maps the current index straight back into this table.
struct Position {
    const char* text;
    Qt::Alignment alignment;
};
const Position kPositions[] = {
    {"Top left", Qt::AlignTop | Qt::AlignLeft},       {"Top center", Qt::AlignTop | Qt::AlignHCenter},
    {"Top right", Qt::AlignTop | Qt::AlignRight},     {"Center left", Qt::AlignVCenter | Qt::AlignLeft},
    {"Center", Qt::AlignCenter},                      {"Center right", Qt::AlignVCenter | Qt::AlignRight},
    {"Bottom left", Qt::AlignBottom | Qt::AlignLeft}, {"Bottom center", Qt::AlignBottom | Qt::AlignHCenter},
    {"Bottom right", Qt::AlignBottom | Qt::AlignRight},
};
// Item i of the size-mode combo box: layout() casts the index to PrintSizeMode and buildChoices
// sets it from int(layout.sizeMode), so this order has to follow the enum's numbering.
const char* const kSizeModes[] = {"Normal", "Fit to page", "Stretch to page", "Specified size"};

// One-decimal millimetre spin box from 0 to maximum; the value is set after the range, so a value
// outside it is clamped. Margins keep the 1000 default, while width and height pass 5000.
QDoubleSpinBox* millimetres(double value, const char* name, double maximum = 1000)
{
    auto* spin = new DecimalSpinBox;
    spin->setObjectName(QLatin1String(name));
    spin->setRange(0, maximum);
    spin->setDecimals(1);
    spin->setSuffix(QStringLiteral(" mm"));
    spin->setValue(value);
    return spin;
}

} // namespace

PrintFramesDialog::PrintFramesDialog(QList<QImage> pictures, const PrintLayout& layout, Dialogs& dialogs,
                                       QWidget* parent)
    : QDialog(parent), pictures_(std::move(pictures)), dialogs_(dialogs),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("PrintFramesDialog"));
    setWindowTitle(QStringLiteral("Print"));
    // In full-page mode the printer's coordinates start at the paper corner rather than at the
    // printable area.
    printer_->setFullPage(true);
    preview_ = new QPrintPreviewWidget(printer_.get());
    preview_->setObjectName(QStringLiteral("PrintPreview"));
    preview_->setViewMode(QPrintPreviewWidget::AllPagesView);
    preview_->setZoomMode(QPrintPreviewWidget::FitInView);
    // Every repaint reads the controls anew. `this->` picks the member layout() rather than the
    // constructor parameter named layout, which the lambda does not capture.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        // Catching here keeps a KelvaraError from leaving the slot into Qt's painting; other
        // exception types are not caught.
        try {
            printPictures(*printer, pictures_, this->layout());
        } catch (const KelvaraError& error) {
            dialogs_.error(error.message());
        }
    });
    // The choices panel sits on the left, and the preview gets stretch 1 so it takes all extra
    // width.
    auto* row = new QHBoxLayout(this);
    // This must come after preview_ exists, because buildChoices ends with choicesChanged, which
    // calls preview_->updatePreview().
    row->addWidget(buildChoices(layout));
    row->addWidget(preview_, 1);
    resize(900, 600);
}

// The destructor is defined here so that unique_ptr<QPrinter> is destroyed where QPrinter is a
// complete type; the header only forward-declares it.
PrintFramesDialog::~PrintFramesDialog() = default;

QWidget* PrintFramesDialog::buildChoices(const PrintLayout& layout)
{
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);

    auto* placing = new QGroupBox(QStringLiteral("Position"));
    auto* placingForm = new QFormLayout(placing);
    position_ = new QComboBox;
    position_->setObjectName(QStringLiteral("cbPosition"));
    // Only an exact alignment match moves the selection; with no match the first item added, "Top
    // left", stays current.
    for (const Position& position : kPositions) {
        position_->addItem(QLatin1String(position.text));
        if (position.alignment == layout.alignment)
            position_->setCurrentIndex(position_->count() - 1);
    }
    placingForm->addRow(QStringLiteral("Align:"), position_);
    // The order is left, top, right, bottom, the same order layout() passes to QMarginsF.
    margins_[0] = millimetres(layout.marginsMm.left(), "seMarginLeft");
    margins_[1] = millimetres(layout.marginsMm.top(), "seMarginTop");
    margins_[2] = millimetres(layout.marginsMm.right(), "seMarginRight");
    margins_[3] = millimetres(layout.marginsMm.bottom(), "seMarginBottom");
    const char* marginTexts[] = {"Left margin:", "Top margin:", "Right margin:", "Bottom margin:"};
    for (int i = 0; i < 4; ++i)
        placingForm->addRow(QLatin1String(marginTexts[i]), margins_[i]);

    auto* sizing = new QGroupBox(QStringLiteral("Size"));
    auto* sizingForm = new QFormLayout(sizing);
    sizeMode_ = new QComboBox;
    sizeMode_->setObjectName(QStringLiteral("cbSizeMode"));
    for (const char* text : kSizeModes)
        sizeMode_->addItem(QLatin1String(text));
    sizeMode_->setCurrentIndex(int(layout.sizeMode));
    width_ = millimetres(layout.specifiedSizeMm.width(), "seWidth", 5000);
    height_ = millimetres(layout.specifiedSizeMm.height(), "seHeight", 5000);
    gamma_ = new DecimalSpinBox;
    gamma_->setObjectName(QStringLiteral("seGamma"));
    gamma_->setRange(0.1, 5.0);
    gamma_->setSingleStep(0.1);
    gamma_->setValue(layout.gamma);
    sizingForm->addRow(QStringLiteral("Mode:"), sizeMode_);
    sizingForm->addRow(QStringLiteral("Width:"), width_);
    sizingForm->addRow(QStringLiteral("Height:"), height_);
    sizingForm->addRow(QStringLiteral("Gamma:"), gamma_);

    auto* setup = new QPushButton(QStringLiteral("Printer setup..."));
    setup->setObjectName(QStringLiteral("btPrinterSetup"));
    auto* print = new QPushButton(QStringLiteral("Print"));
    print->setObjectName(QStringLiteral("btPrint"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("btClose"));

    column->addWidget(placing);
    column->addWidget(sizing);
    column->addStretch();
    column->addWidget(setup);
    column->addWidget(print);
    column->addWidget(close);

    // Signals are connected only after every initial value is set, so building the controls
    // triggers no repaint; the single explicit call below sets the enabled state and draws the
    // first preview.
    connect(position_, &QComboBox::currentIndexChanged, this, &PrintFramesDialog::choicesChanged);
    connect(sizeMode_, &QComboBox::currentIndexChanged, this, &PrintFramesDialog::choicesChanged);
    for (QDoubleSpinBox* spin : {margins_[0], margins_[1], margins_[2], margins_[3], width_, height_, gamma_})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &PrintFramesDialog::choicesChanged);
    connect(setup, &QPushButton::clicked, this, &PrintFramesDialog::btPrinterSetupClick);
    connect(print, &QPushButton::clicked, this, &PrintFramesDialog::btPrintClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    choicesChanged();
    return panel;
}

PrintLayout PrintFramesDialog::layout() const
{
    PrintLayout layout;
    // std::max turns a current index of -1 (no selection) into entry 0.
    layout.alignment = kPositions[std::max(0, position_->currentIndex())].alignment;
    layout.marginsMm = QMarginsF(margins_[0]->value(), margins_[1]->value(), margins_[2]->value(), margins_[3]->value());
    layout.sizeMode = static_cast<PrintSizeMode>(sizeMode_->currentIndex());
    layout.specifiedSizeMm = QSizeF(width_->value(), height_->value());
    layout.gamma = gamma_->value();
    return layout;
}

void PrintFramesDialog::choicesChanged()
{
    // Width and height are only disabled outside "Specified size"; their values still go into
    // layout().
    const bool specified = sizeMode_->currentIndex() == int(PrintSizeMode::SpecifiedSize);
    width_->setEnabled(specified);
    height_->setEnabled(specified);
    // This re-emits paintRequested, so each single value change repaints all pages.
    preview_->updatePreview();
}

void PrintFramesDialog::btPrinterSetupClick()
{
    // The page setup edits printer_ itself, which is the printer the preview draws on.
    QPageSetupDialog setup(printer_.get(), this);
    if (setup.exec() == QDialog::Accepted)
        preview_->updatePreview();
}

void PrintFramesDialog::btPrintClick()
{
    // The print dialog works on the same printer_, so choices made in it stay for later previews
    // and prints.
    QPrintDialog dialog(printer_.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        printPictures(*printer_, pictures_, layout());
    } catch (const KelvaraError& error) {
        dialogs_.error(error.message());
    }
}
