#pragma once
// Capture > "Capture...": a live capture window per use, shown modally and
// destroyed when closed.
class TForm1;

class Tform_video;

// With `video`, opening the camera first ends a range run in the video window.
void InstallVideoCapture(TForm1& form, Tform_video* video = nullptr);
