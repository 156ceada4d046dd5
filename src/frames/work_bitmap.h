#pragma once
// Frame files of the work folder: 24-bit BMP pictures written under a
// temporary name and renamed into place, so a crash or a full disk never
// leaves a half-written frame behind.
#include <QImage>
#include <QString>

// Throws KelvaraError when the file cannot be written.
void WriteWorkBitmap(const QImage& picture, const QString& path);

// The picture of a frame file; a null image when it is missing or unreadable.
QImage ReadWorkBitmap(const QString& path);

// Why the frame file at `path` cannot be used, naming the file ("<path>:
// the file is truncated"); empty when it holds a whole picture. Reads only
// the header of the work folder's own 24- and 32-bit bitmaps, so checking
// thousands of frames stays quick.
QString WorkBitmapProblem(const QString& path);
