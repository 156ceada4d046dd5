#pragma once
// Hooks the "Image Editor" page, "Save frames" and "Print" into the main
// window: the page edits the frame store's files, and follows the store's
// selection, removal and page-switch reactions.
#include "frames/save_frames.h"

class ImageEditorPage;
class TForm1;

// Creates the page inside `form` (which owns it) and returns it. "Save frames"
// asks for the name through `chooseName` (the picture save dialog with its
// preview), or through the plain Dialogs::saveFile when it is empty.
ImageEditorPage& InstallImageEditor(TForm1& form, ImageSaveChooser chooseName = {});
