#pragma once
// The OK and Cancel row of the program's small dialogs.
class QDialog;
class QDialogButtonBox;

// Buttons "OK" (object name btOK) and "Cancel" (btCancel) that accept and
// reject `dialog`; the caller places the box in its layout.
QDialogButtonBox* OkCancelButtons(QDialog& dialog);
