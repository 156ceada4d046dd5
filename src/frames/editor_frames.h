#pragma once
// What the image editor, saving and printing need of the captured frames:
// their files and captions in list order, and a way to tell the thumbnail
// view that a frame's picture changed. The frame store implements it.
#include <QImage>
#include <QString>

class EditorFrames {
public:
    virtual ~EditorFrames() = default;

    virtual int frameCount() const = 0;
    // WorkFolder + FrameFileNumbers[index] + ".bmp"; the file may be missing.
    virtual QString framePath(int index) const = 0;
    virtual QString frameCaption(int index) const = 0;
    // The frame's file now holds picture: redraw its thumbnail.
    virtual void frameChanged(int index, const QImage& picture) = 0;
};

// The main window's shared progress bar, as the long loops drive it.
class ProgressBar {
public:
    virtual ~ProgressBar() = default;
    virtual void setRange(int minimum, int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual int maximum() const = 0;
    virtual void setVisible(bool visible) = 0;
};
