#pragma once
// Joins the "GIF animator" page, its project and the image-series dialog
// TForm22 to the main window: the page, File > "Save GIF", the page's rows of
// the ControlTimer table and the GIF-frame count the shell's own rows use.
class TForm1;
class GifAnimatorPage;

// Creates the page and the dialog (both owned by `form`) and installs them.
GifAnimatorPage& InstallGifAnimator(TForm1& form);
