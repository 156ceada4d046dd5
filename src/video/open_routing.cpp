#include "video/open_routing.h"

#include <QFileInfo>

QStringList VideoOpenFilters()
{
    return {
        QStringLiteral("All files (*.avi *.mpg *.mpe *.mpeg *.divx *.dat *.wmv *.asf *.mov *.gif)"),
        QStringLiteral("AVI files (*.avi)"),
        QStringLiteral("MPEG files (*.mpg *.mpe *.mpeg)"),
        QStringLiteral("DivX files (*.divx)"),
        QStringLiteral("WMV files (*.wmv)"),
        QStringLiteral("ASF files (*.asf)"),
        QStringLiteral("MOV files (*.mov)"),
        QStringLiteral("GIF files (*.gif)"),
        QStringLiteral("DAT files (*.dat)"),
    };
}

OpenTarget RouteOpenedFile(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    static const QStringList video{"avi", "mpg", "mpe", "mpeg", "divx", "dat"};
    static const QStringList wmv{"wmv", "asf", "vob", "mov"};
    if (video.contains(extension))
        return OpenTarget::VideoWindow;
    if (wmv.contains(extension))
        return OpenTarget::WmvWindow;
    if (extension == QLatin1String("gif"))
        return OpenTarget::GifImport;
    return OpenTarget::None;
}
