// AviWriter::ConfigureCompressor lives apart from the writer's logic because
// it is the writer's one use of QtWidgets: the generated settings dialog.
#include "avi/avi_writer.h"
#include "avi/compressor_dialog.h"
#include "avi/compressor_list.h"

void AviWriter::ConfigureCompressor(QWidget* parent)
{
    if (CompressorCode.isEmpty())
        return;
    const std::optional<Compressor> compressor = LocateCompressor(CompressorCode, layout());
    if (!compressor)
        return;
    std::vector<CompressorOption> options = CompressorOptions(compressor->codec);
    if (options.empty())
        return;   // a compressor without settings has no dialog
    const QString name = QString::fromUtf8(compressor->codec->name);
    CompressorDialog dialog(QString::fromUtf8(compressor->codec->long_name), std::move(options), settings_[name],
                            parent);
    if (dialog.exec() == QDialog::Accepted)
        settings_[name] = dialog.settings();
}
