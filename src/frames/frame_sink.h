#pragma once
// The one way a grabbing window hands a picture to the captured frames: the
// frame store writes it to the work folder and shows its thumbnail.
#include <QImage>
#include <QString>

class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void addFrame(const QImage& picture, const QString& caption) = 0;
};
