#pragma once
// The two 150 x 109, 16-colour pictures ("SAMPLE1" and "SAMPLE2") that the
// Options dialog's demonstration alternates between and the GIF transition
// demonstration passes from one to the other.
#include <QImage>

QImage SamplePicture1();
QImage SamplePicture2();
