#pragma once
// Reading animated GIF files frame by frame, and the import of such a file
// into the GIF project. Every frame comes back as the picture a browser shows
// once that frame is drawn: the logical screen with the frame placed at its
// offset, clipped to the screen, its transparent pixels showing what was
// there, after the previous frame's disposal (see gif_canvas.h), with the
// delay stored for it. A frame that needs no composition (full screen size,
// opaque) comes back exactly as decoded. The reader is our own (giflib
// refuses LZW code sizes above 8, which browsers accept up to 11) and trusts
// nothing in the file: only regular files are read, at most 2 GiB of them;
// the screen and every frame rectangle are checked in 64-bit arithmetic
// against the picture budget before anything is allocated, and a file that
// breaks off or lies yields the frames decoded so far plus one message
// naming the file.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

class GifProject;

struct GifImportFrame {
    QImage picture;  // RGB888, the logical screen's size
    int delay = 0;   // hundredths of a second, as stored
};

struct GifReadResult {
    std::vector<GifImportFrame> frames;
    QString error;  // empty when the whole file decoded
};

using GifFrameSink = std::function<void(GifImportFrame frame)>;

// Decodes frame after frame into `onFrame`, so only one frame is held at a
// time. Returns the error text (empty when the whole file decoded); `name`
// only appears in that text.
QString DecodeGif(const QByteArray& data, const QString& name, const GifFrameSink& onFrame);
QString DecodeGifFile(const QString& path, const GifFrameSink& onFrame);

// The same, collecting the frames.
GifReadResult ReadGifFrames(const QByteArray& data, const QString& name);
// A missing or unreadable file gives no frames and an error.
GifReadResult ReadGifFile(const QString& path);

// Appends every frame of `path` to the project: each becomes the next
// GIF-frame file, the global size grows to hold it, and the delay of the
// last frame becomes FrameDelay (x 10 ms) when it lies within 4..500
// hundredths. Sets ImportedGifPath and ImportedGifName. `eachFrame` runs
// before each frame is stored (the page lets window messages run there).
// Returns the reader's error text, empty when everything decoded.
QString ImportGifIntoProject(GifProject& project, const QString& path, const std::function<void()>& eachFrame = {});

// The frame-delay rule of the import: 4..500 hundredths give milliseconds,
// anything else keeps `current`.
int ImportedFrameDelay(int lastDelayHundredths, int current);
