#pragma once
// Hooks the AVI Creator into the main window: Tools > "Create AVI file from a
// series of image files" shows it modally.
class SettingsStore;
class TForm1;
class TfAviCreator;

// Creates the AVI Creator (kept for the whole run, owned by `form`), whose
// new slides take the Options dialog's defaults and whose "Examples" opens
// that dialog's AVI Creator page, and installs the menu item.
TfAviCreator& InstallAviCreator(TForm1& form, SettingsStore& store);
