#pragma once
// Capture > "Motion Detector": a motion detector window per use, shown
// modally and destroyed when closed.
class TForm1;

class Tform_video;

// With `video`, opening the camera first ends a range run in the video window.
void InstallMotionDetector(TForm1& form, Tform_video* video = nullptr);
