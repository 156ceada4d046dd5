#pragma once
// File > "Open": the dialog's filter and where a chosen file goes.
#include <QString>
#include <QStringList>

// The open dialog's filter entries, in order.
QStringList VideoOpenFilters();

enum class OpenTarget { None, VideoWindow, WmvWindow, GifImport };
// By the extension in lower case: .avi .mpg .mpe .mpeg .divx .dat to the video
// window; .wmv .asf .vob .mov to the WMV window; .gif to the GIF import.
OpenTarget RouteOpenedFile(const QString& path);
