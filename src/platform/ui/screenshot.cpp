/*
 * Backs the screenshot switch: ScreenshotOption declares a command-line option taking a path, and
 * SaveScreenshot renders the widget with grab() and writes it in the format named by the file's
 * suffix. Each failure throws KelvaraError naming the file.
 */
#include "platform/ui/screenshot.h"

#include "platform/error.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QPixmap>
#include <QSaveFile>
#include <QWidget>

QCommandLineOption ScreenshotOption()
{
    return QCommandLineOption(QStringLiteral("screenshot"), QStringLiteral("Saves a picture of a window to PATH."),
                              QStringLiteral("PATH"));
}

void SaveScreenshot(QWidget& widget, const QString& file)
{
    const QByteArray format = QFileInfo(file).suffix().toLower().toLatin1();
    // The format comes only from the lowercased suffix, so shot.PNG writes PNG; it is checked
    // before the file is opened, so an unknown suffix leaves nothing on disk.
    if (!QImageWriter::supportedImageFormats().contains(format))
        throw KelvaraError(file + QStringLiteral(": not a picture format that can be written"));
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file as
    // it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw KelvaraError(file + QStringLiteral(": ") + out.errorString());
    QImageWriter writer(&out, format);
    if (!writer.write(widget.grab().toImage()))
        throw KelvaraError(file + QStringLiteral(": the picture could not be written"));
    if (!out.commit())
        throw KelvaraError(file + QStringLiteral(": ") + out.errorString());
}
