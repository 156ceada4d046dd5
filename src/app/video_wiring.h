#pragma once
// Hooks the video window and File > "Open" into the main window: a chosen
// file goes to the video window, the WMV window or the GIF import by its
// extension.
#include <QString>
#include <functional>

class TForm1;
class Tform_video;

using GifImporter = std::function<void(const QString& path)>;

// Creates the video window (kept for the whole run, owned by `form`) and
// installs File > "Open". `importGif` receives ".gif" files; without it they
// are only remembered as the current source file.
Tform_video& InstallVideoWindows(TForm1& form, GifImporter importGif = {});
