#pragma once
// Writes one grabbed frame as an image file. The format follows the
// extension; the resolution is stored as the file's dpi where the format has
// one. The file appears complete or not at all (temporary name, then rename).
#include <QImage>
#include <QString>

// Throws KelvaraError when the format is unknown or the file cannot be written.
void WriteFramePicture(const QImage& picture, const QString& path, int dpi);
