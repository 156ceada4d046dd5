#pragma once
// Hooks the DVD window into the main window: created at start-up, kept for
// the run, shown (not modal) by File > "Open DVD".
class TForm1;
class TfDVD;

TfDVD& InstallDvdWindow(TForm1& form);
