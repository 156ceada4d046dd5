#pragma once
// Capture > "Capture...": a live capture window per use, shown modally and
// destroyed when closed.
class TForm1;

void InstallVideoCapture(TForm1& form);
