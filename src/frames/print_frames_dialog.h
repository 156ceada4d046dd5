#pragma once
// PrintFramesDialog: the multi-picture print dialog. A print preview of all
// pictures, one per page, beside the choices of position (nine alignments),
// margins, size mode ("Normal", "Fit to page", "Stretch to page",
// "Specified size" with width and height) and gamma; printer set-up, print
// and close.
#include "frames/print_frames.h"

#include <QDialog>
#include <QList>
#include <memory>

class Dialogs;
class QComboBox;
class QDoubleSpinBox;
class QPrinter;
class QPrintPreviewWidget;

class PrintFramesDialog : public QDialog {
    Q_OBJECT
public:
    PrintFramesDialog(QList<QImage> pictures, const PrintLayout& layout, Dialogs& dialogs, QWidget* parent = nullptr);
    ~PrintFramesDialog() override;

    PrintLayout layout() const;
    QPrinter& printer() { return *printer_; }
    QPrintPreviewWidget* preview() const { return preview_; }

    void btPrinterSetupClick();
    void btPrintClick();

private:
    QWidget* buildChoices(const PrintLayout& layout);
    void choicesChanged();

    QList<QImage> pictures_;
    Dialogs& dialogs_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* preview_;
    QComboBox* position_;
    QComboBox* sizeMode_;
    QDoubleSpinBox* margins_[4];
    QDoubleSpinBox* width_;
    QDoubleSpinBox* height_;
    QDoubleSpinBox* gamma_;
};
