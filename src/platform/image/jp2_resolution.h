#pragma once
// The resolution boxes of JPEG 2000 files ("res " inside "jp2h", holding the
// capture and display resolutions), which the codec library neither writes
// nor reads. Only the JP2 file format has them; code streams (J2K) do not.
#include <QByteArray>
#include <QImage>

namespace Jp2Resolution {

// The JP2 file with capture and display resolution boxes of dpi added to its
// header box. Files that already hold one, or whose boxes cannot be
// followed, come back unchanged.
QByteArray insert(const QByteArray& jp2, int dpi);

// Sets the picture's dots per metre from the file's capture resolution (or
// else its display resolution), when it has one.
void apply(const QByteArray& jp2, QImage& picture);

} // namespace Jp2Resolution
