/*
 * Supplies the File > Open filter list and routes a chosen path by checks tried in a fixed order,
 * where the first match wins.
 */
#include "video/open_routing.h"

#include "platform/image/image_file.h"
#include "platform/media/dvd/dvd_source.h"

#include <QFileInfo>

QStringList VideoOpenFilters()
{
    return {
        QStringLiteral("All files (*.avi *.mpg *.mpe *.mpeg *.divx *.dat *.wmv *.asf *.mov *.gif"
                       " *.mp4 *.m4v *.mkv *.webm *.ts *.flv *.iso)"),
        QStringLiteral("AVI files (*.avi)"),
        QStringLiteral("MPEG files (*.mpg *.mpe *.mpeg)"),
        QStringLiteral("DivX files (*.divx)"),
        QStringLiteral("WMV files (*.wmv)"),
        QStringLiteral("ASF files (*.asf)"),
        QStringLiteral("MOV files (*.mov)"),
        QStringLiteral("GIF files (*.gif)"),
        QStringLiteral("DAT files (*.dat)"),
        QStringLiteral("Other videos (*.mp4 *.m4v *.mkv *.webm *.ts *.flv)"),
        QStringLiteral("DVD images (*.iso)"),
        QStringLiteral("Any file (*)"),
    };
}

OpenTarget RouteOpenedFile(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    // .vob is routed here even though no filter lists it; it can only be picked through "Any
    // file".
    static const QStringList wmv{"wmv", "asf", "vob", "mov"};
    if (wmv.contains(extension))
        return OpenTarget::WmvWindow;
    if (extension == QLatin1String("gif"))
        return OpenTarget::GifImport;
    // The DVD image test comes after the extension checks, so a .wmv, .asf, .vob, .mov or .gif
    // never reaches it.
    if (IsDvdImage(path))
        return OpenTarget::DvdWindow;
    // Picture loading is tried after the .gif test, so a GIF goes to the GIF import even if
    // ImageFile could read it.
    if (ImageFile::canLoad(path))
        return OpenTarget::Picture;
    // Whatever else the media engine can open plays in the video window,
    // which says so when it cannot.
    return OpenTarget::VideoWindow;
}
