#pragma once
// Hooks the "Image Editor" page, "Save frames" and "Print" into the main
// window: the page edits the frame store's files, and follows the store's
// selection, removal and page-switch reactions.
class ImageEditorPage;
class TForm1;

// Creates the page inside `form` (which owns it) and returns it.
ImageEditorPage& InstallImageEditor(TForm1& form);
