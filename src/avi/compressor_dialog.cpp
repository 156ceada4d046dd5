/*
 * Builds a settings dialog from a compressor's option list and turns the user's edits back into
 * compressor settings. The constructor makes one editor per option, filled from the current
 * settings and named after the option. settings() later finds each editor by that name, reads its
 * value and keeps only values that differ from the option's default. ConfigureCompressor links
 * this to an AviWriter: it gets the writer's chosen compressor, shows the dialog, and on
 * acceptance stores the result under the writer's compressor code.
 */
#include "avi/compressor_dialog.h"

#include "avi/avi_writer.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/decimal_spin_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace {

// Clamping first keeps the double-to-int conversion in range, so option limits wider than int,
// such as ±1e18, become INT_MIN and INT_MAX.
int clampToInt(double value) { return int(std::clamp(value, double(INT_MIN), double(INT_MAX))); }

} // namespace

CompressorDialog::CompressorDialog(const QString& title, std::vector<CompressorOption> options,
                                   const CompressorSettings& current, QWidget* parent)
    : QDialog(parent), options_(std::move(options))
{
    setWindowTitle(title);
    auto* form = new QWidget;
    auto* rows = new QFormLayout(form);
    for (const CompressorOption& option : options_) {
        // The object name is how editorValue finds this editor again, so two options with the same
        // name would share one lookup.
        QWidget* editor = makeEditor(option, OptionValue(option, current));
        editor->setObjectName(option.name);
        editor->setToolTip(option.help);
        rows->addRow(option.name, editor);
    }
    // Rows go in a resizable scroll area, so a long option list scrolls inside the fixed 480 × 520
    // window.
    auto* scroll = new QScrollArea;
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    auto* buttons = OkCancelButtons(*this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(buttons);
    resize(480, 520);
}

QWidget* CompressorDialog::makeEditor(const CompressorOption& option, double value)
{
    switch (option.kind) {
    case CompressorOption::Kind::Boolean: {
        auto* box = new QCheckBox;
        // A minimum below zero means a negative value is allowed, shown as the third, partly
        // checked state; for example, value -1 gives PartiallyChecked.
        box->setTristate(option.minimum < 0);
        box->setCheckState(value < 0 ? Qt::PartiallyChecked : value > 0 ? Qt::Checked : Qt::Unchecked);
        return box;
    }
    case CompressorOption::Kind::Choice: {
        auto* list = new QComboBox;
        for (const auto& [name, constant] : option.choices)
            list->addItem(name, QVariant::fromValue<qint64>(constant));
        // A current value that matches none of the named constants gets its own numeric entry, so
        // it stays selected instead of falling back to the first item.
        if (list->findData(QVariant::fromValue<qint64>(qint64(value))) < 0)
            list->addItem(QString::number(qint64(value)), QVariant::fromValue<qint64>(qint64(value)));
        list->setCurrentIndex(list->findData(QVariant::fromValue<qint64>(qint64(value))));
        return list;
    }
    case CompressorOption::Kind::Real: {
        auto* spin = new DecimalSpinBox;
        spin->setDecimals(3);
        spin->setRange(option.minimum, option.maximum);
        spin->setValue(value);
        return spin;
    }
    case CompressorOption::Kind::Integer:
        // Integer options fall through to the QSpinBox below, whose range and value are clamped to
        // int.
        break;
    }
    auto* spin = new QSpinBox;
    spin->setRange(clampToInt(option.minimum), clampToInt(option.maximum));
    spin->setValue(clampToInt(value));
    return spin;
}

double CompressorDialog::editorValue(const CompressorOption& option) const
{
    // This reverses makeEditor's mapping: partly checked gives -1, checked gives 1 and unchecked
    // gives 0.
    QWidget* editor = findChild<QWidget*>(option.name);
    if (auto* box = qobject_cast<QCheckBox*>(editor))
        return box->checkState() == Qt::PartiallyChecked ? -1 : box->isChecked() ? 1 : 0;
    if (auto* list = qobject_cast<QComboBox*>(editor))
        return double(list->currentData().value<qint64>());
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor))
        return spin->value();
    if (auto* spin = qobject_cast<QSpinBox*>(editor))
        return spin->value();
    // When no editor of a known kind is found, the option reads as its default, so settings()
    // leaves it out.
    return option.defaultValue;
}

CompressorSettings CompressorDialog::settings() const
{
    CompressorSettings chosen;
    for (const CompressorOption& option : options_) {
        const double value = editorValue(option);
        // Only changed values are stored; an option left at its default is not written into the
        // settings at all.
        if (value != option.defaultValue)
            chosen.insert(option.name, OptionValueText(option, value));
    }
    return chosen;
}

// Does nothing when no compressor is chosen, the compressor no longer opens at the writer's
// current properties, or it has no options.
void ConfigureCompressor(AviWriter& writer, QWidget* parent)
{
    const std::optional<Compressor> compressor = writer.ChosenCompressor();
    if (!compressor)
        return;
    std::vector<CompressorOption> options = CompressorOptions(compressor->codec);
    if (options.empty())
        return;   // a compressor without settings has no dialog
    CompressorDialog dialog(compressor->title(), std::move(options), writer.CompressorSettingsFor(writer.CompressorCode),
                            parent);
    if (dialog.exec() == QDialog::Accepted)
        writer.SetCompressorSettings(writer.CompressorCode, dialog.settings());
}
