#pragma once
// CompressorDialog: a compressor's settings dialog, generated from the
// encoder's options (compressor_options.h). One row per option: a spin box for
// numbers, a check box for booleans (partly checked = automatic), a drop-down
// list for named constants. Each control's objectName is the option name.
#include "platform/media/output/compressor_options.h"

#include <QDialog>
#include <vector>

class AviWriter;
class QWidget;

// Shows the settings dialog of the compressor chosen in `writer` modally over
// `parent` (nothing when no compressor is chosen or it has no settings) and,
// when the user accepts, hands the values to the writer, which keeps them for
// that compressor for the rest of the run and uses them from the next file on.
// The window side of the writer: the writer itself shows no dialog.
void ConfigureCompressor(AviWriter& writer, QWidget* parent);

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
