#pragma once
// Hooks the AVI Creator into the main window: Tools > "Create AVI file from a
// series of image files" shows it modally, and so does the GIF page's
// "Export to AVI" after handing it the GIF project.
class GifAnimatorPage;
class SettingsStore;
class TForm1;
class TfAviCreator;

// Creates the AVI Creator (kept for the whole run, owned by `form`), whose
// new slides take the Options dialog's defaults and whose "Examples" opens
// that dialog's AVI Creator page, and installs the menu item.
TfAviCreator& InstallAviCreator(TForm1& form, SettingsStore& store);

// "Export to AVI": the creator's list becomes the GIF project's frames (the
// main window's progress bar follows), then the creator is shown modally.
void ConnectExportToAvi(GifAnimatorPage& page, TfAviCreator& creator, TForm1& form);
