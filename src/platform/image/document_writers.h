#pragma once
// One-page documents holding a picture at its printed size (pixels / dpi):
// PDF through QPdfWriter, PostScript through cairo's PS surface.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace DocumentWriters {

QByteArray pdf(const QImage& picture, int dpi, const QString& path);
QByteArray postScript(const QImage& picture, int dpi, const QString& path);

} // namespace DocumentWriters
