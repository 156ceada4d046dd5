#pragma once
// Tools > "Split AVI file into audio and video files": a splitter window per
// use, shown modally and destroyed when closed.
class TForm1;

void InstallAviSplitter(TForm1& form);
