#pragma once
// Hooks the DVD window into the main window: created at start-up, kept for
// the run, shown (not modal) by File > "Open DVD", and playing the disc image
// File > "Open" is given (form.dvdOpener).
class TForm1;
class TfDVD;

class Tform_video;

// With `video`, opening a disc first ends a range run in the video window.
TfDVD& InstallDvdWindow(TForm1& form, Tform_video* video = nullptr);
