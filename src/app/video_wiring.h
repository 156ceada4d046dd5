#pragma once
// Hooks the video window and File > "Open" into the main window: a chosen
// file goes to the video window, the WMV window, the GIF import or the DVD
// window by its extension.
class TForm1;
class Tform_video;

// Creates the video window (kept for the whole run, owned by `form`) and
// installs File > "Open". ".gif" files go to form.gifImporter; without one
// they are only remembered as the current source file.
Tform_video& InstallVideoWindows(TForm1& form);
