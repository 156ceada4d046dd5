#pragma once
// Capture > "Motion Detector": a motion detector window per use, shown
// modally and destroyed when closed.
class TForm1;

void InstallMotionDetector(TForm1& form);
