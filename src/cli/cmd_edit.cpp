// kelvara-cli edit: the image editor's operations applied to picture files.
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "platform/error.h"
#include "platform/image/edit_operation.h"
#include "platform/image/image_file.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>

int runEdit(const QStringList& args)
{
    CommandLine line(args);
    const std::optional<QString> op = line.takeOption(QStringLiteral("--op"));
    const std::optional<QString> outDir = line.takeOption(QStringLiteral("--out-dir"));
    const std::optional<QString> format = line.takeOption(QStringLiteral("--format"));
    const bool overwrite = line.takeFlag(QStringLiteral("--overwrite"));
    const QStringList frames = line.positionals();
    if (!op || !outDir || frames.isEmpty())
        throw KelvaraError(QStringLiteral("edit needs FRAME..., --op OP and --out-dir DIR"));
    const EditOperation operation = parseEditOperation(*op);
    if (!QDir().mkpath(*outDir))
        throw KelvaraError(*outDir + QStringLiteral(": the folder cannot be created"));

    // Uncovered corners of a rotation get the colour an applied frame gets.
    const QColor background = QGuiApplication::palette().color(QPalette::Button);
    for (int i = 0; i < frames.size(); ++i) {
        const QFileInfo input(frames[i]);
        const QString extension = format ? QString(*format).remove(QRegularExpression(QStringLiteral("^\\.")))
                                         : input.suffix();
        const QString output = QDir(*outDir).filePath(input.completeBaseName() + u'.' + extension);
        checkOutputFree(output, overwrite);
        const QImage picture = ImageFile::load(frames[i]);
        ImageFile::save(applyEditOperation(picture, operation, background), output, ImageFile::dpiOf(picture));
        printProgress(QStringLiteral("edit: %1/%2 %3").arg(i + 1).arg(frames.size()).arg(output));
    }
    return 0;
}
