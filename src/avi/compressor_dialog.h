#pragma once
// CompressorDialog: a compressor's settings dialog, generated from the
// encoder's options (compressor_options.h). One row per option: a spin box for
// numbers, a check box for booleans (partly checked = automatic), a drop-down
// list for named constants. Each control's objectName is the option name.
#include "avi/compressor_options.h"

#include <QDialog>
#include <vector>

class QWidget;

class CompressorDialog : public QDialog {
    Q_OBJECT
public:
    CompressorDialog(const QString& title, std::vector<CompressorOption> options,
                     const CompressorSettings& current, QWidget* parent = nullptr);

    // The values shown, keeping only those that differ from the defaults.
    CompressorSettings settings() const;

private:
    QWidget* makeEditor(const CompressorOption& option, double value);
    double editorValue(const CompressorOption& option) const;

    std::vector<CompressorOption> options_;
};
