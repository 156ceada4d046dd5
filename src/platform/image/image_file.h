#pragma once
// The program's one front door for picture files. The format follows the
// file's extension (case-insensitive); the backend is chosen per format:
// our own codec for the work folder's 24-bit bitmaps, libjpeg for reading
// JPEG (camera photos, which it can decode reduced), Magick++ for the other
// raster formats and for writing JPEG, QPdfWriter and cairo for PDF and
// PostScript.
//
// Every failure raises KelvaraError with a text naming the file and the
// reason: missing, empty, truncated, corrupt, oversized (ImageLimits) or an
// unreadable format. Writes go to a temporary file in the target folder that
// is renamed into place, so a failed save leaves any earlier file untouched.
#include "platform/image/save_options.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace ImageFile {

// Loads the first picture of the file. 24-bit and opaque pictures come back
// as Format_RGB888, pictures with transparency as Format_ARGB32. The file's
// resolution, when it has one, is in dotsPerMeterX/Y (see dpiOf). A picture
// beyond ImageLimits' budget is refused, whatever the job needs of it.
QImage load(const QString& path);

// What a job uses of a picture, so that a large one costs no more than the
// job needs. Either or both may be given.
struct PictureUse {
    // The picture will be resampled to this size: it may come reduced by a
    // half, a quarter or an eighth on each side (JPEG files, whose decoder
    // does it cheaply), never below this size; its proportions are kept.
    QSize resampledTo = {};
    // Only the part of the (possibly reduced) picture inside this rectangle
    // at (0, 0) is used: the picture comes cut to it. JPEG files decode only
    // those rows.
    QSize topLeft = {};
};
QImage load(const QString& path, const PictureUse& use);

// The size of the picture the file holds, from its header where the format
// allows. Raises KelvaraError "<path>: <reason>" as load does, including for
// a picture beyond the budget.
QSize pictureSize(const QString& path);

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
