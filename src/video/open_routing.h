#pragma once
// File > "Open": the dialog's filter and where a chosen file goes.
#include <QString>
#include <QStringList>

// The open dialog's filter entries, in order.
QStringList VideoOpenFilters();

enum class OpenTarget { VideoWindow, WmvWindow, GifImport, Picture, DvdWindow };
// By the extension in lower case: .wmv .asf .vob .mov to the WMV window; .gif
// to the GIF import; .iso (a DVD's disc image) to the DVD window; a picture
// the program reads (.png .jpg .bmp ...) to the frame store; everything else
// (.avi .mpg .mp4 .mkv .webm ...) to the video window, which reports a file
// it cannot open.
OpenTarget RouteOpenedFile(const QString& path);
