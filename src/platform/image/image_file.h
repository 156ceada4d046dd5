#pragma once
// The program's one front door for picture files. The format follows the
// file's extension (case-insensitive); the backend is chosen per format:
// our own codec for the work folder's 24-bit bitmaps, Magick++ for the other
// raster formats, QPdfWriter and cairo for PDF and PostScript.
//
// Every failure raises KelvaraError with a text naming the file and the
// reason: missing, empty, truncated, corrupt, oversized (ImageLimits) or an
// unreadable format. Writes go to a temporary file in the target folder that
// is renamed into place, so a failed save leaves any earlier file untouched.
#include "platform/image/save_options.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace ImageFile {

// Loads the first picture of the file. 24-bit and opaque pictures come back
// as Format_RGB888, pictures with transparency as Format_ARGB32. The file's
// resolution, when it has one, is in dotsPerMeterX/Y (see dpiOf).
QImage load(const QString& path);

// Writes the picture in the format of the path's extension, with dpi as its
// resolution wherever the format holds one.
void save(const QImage& picture, const QString& path, int dpi, const ImageSaveOptions& options = {});

// Whether the extension of path names a format load / save handle (a format
// listed but without a decoder on this system, such as EMF, is not loadable).
bool canLoad(const QString& path);
bool canSave(const QString& path);

// The extensions (lower case, without dot) load and save accept.
QStringList loadExtensions();
QStringList saveExtensions();

// The picture's horizontal resolution in whole dpi; 0 when it has none.
int dpiOf(const QImage& picture);

} // namespace ImageFile
