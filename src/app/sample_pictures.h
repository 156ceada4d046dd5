#pragma once
// The two 150 x 109, 16-colour pictures the Options dialog's demonstration
// alternates between ("SAMPLE1" and "SAMPLE2").
#include <QImage>

QImage SamplePicture1();
QImage SamplePicture2();
