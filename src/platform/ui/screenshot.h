#pragma once
// The developers' one switch for looking at windows without a person at the
// screen: `--screenshot PATH` on the command line of `kelvara` (PATH is the
// picture it saves before quitting) and of every test program (PATH is the
// folder its screenshot tests save their pictures into).
#include <QCommandLineOption>
#include <QString>

class QWidget;

// The option as a QCommandLineParser takes it: --screenshot PATH.
QCommandLineOption ScreenshotOption();

// Saves a picture of the widget as it is drawn now, in the format of the
// file's extension (.png is the usual one), through a temporary file renamed
// into place. Raises KelvaraError "<file>: <cause>" when that fails.
void SaveScreenshot(QWidget& widget, const QString& file);
