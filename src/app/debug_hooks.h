#pragma once
// Developer hooks for looking at the program without a person at the screen,
// switched on from kelvara's command line:
//   --screenshot FILE   saves a picture of a window as FILE, then quits
//   --window NAME       that window by its designer name (default Form1, the
//                       main window; also fOptions, AboutForm, form_video, fDVD, Form22,
//                       and VideoCapForm and MotionDetForm, which their menu commands open)
//   --dvd PATH          opens the disc at PATH (a VIDEO_TS folder, its IFO or an .iso image) in fDVD
//   --page N            shows tab page N of that window first
//   --select N          selects thumbnail N as the user would
//   --demo-frames N     adds N generated frames after start-up (with --window
//                       fAviCreator, also as the AVI Creator's slides)
// e.g.  xvfb-run ./build/bin/kelvara --demo-frames 6 --select 2 --screenshot main.png
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

class TForm1;

struct DebugHooks {
    QString screenshot; // empty: no picture, the program runs as usual
    QString window = QStringLiteral("Form1");
    std::optional<int> page;
    std::optional<int> select;
    int demoFrames = 0;
    QString dvd;
    // FILE... given on the command line (as the desktop passes them): opened
    // as File > "Open" would.
    QStringList files;
};

// The picture and caption of demo frame `number` (from 0).
QImage DemoFrame(int number);
QString DemoCaption(int number);

// Reads the hooks from the program's arguments (the first is the program).
// Raises KelvaraError naming the bad option or value.
DebugHooks ParseDebugHooks(const QStringList& arguments);

// Applies the hooks once the long-lived windows exist. A screenshot that
// cannot be taken or saved ends the program with exit code 1 and the reason
// on stderr.
void RunDebugHooks(TForm1& form, const DebugHooks& hooks);
