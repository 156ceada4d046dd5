#pragma once
// Developer hooks for looking at the program without a person at the screen,
// switched on by environment variables:
//   KELVARA_DEMO_FRAMES=<n>            adds n generated frames after start-up
//   KELVARA_SCREENSHOT=<file.png>      saves the main window and quits
//   KELVARA_SCREENSHOT_OPTIONS=<file.png>  saves the Options dialog and quits
//   KELVARA_SCREENSHOT_ABOUT=<file.png>    saves the About box and quits
//   KELVARA_SCREENSHOT_PAGE=<n>        shows page n of the main window and of
//                                      the Options dialog first
//   KELVARA_SCREENSHOT_SELECT=<n>      selects thumbnail n as the user would
class TForm1;

void RunDebugHooks(TForm1& form);
