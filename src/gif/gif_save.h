#pragma once
// "Save GIF": a GIF project to an animated GIF89a file. Shared by the GIF
// page and kelvara-cli, so both write the same bytes for the same project.
#include "gif/gif_byte_sink.h"
#include "platform/progress.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

struct GifSaveFrame {
    QString path; // the frame's picture file
    QPoint offset; // where its top-left corner goes on the canvas
};

struct GifSaveProject {
    std::vector<GifSaveFrame> frames; // in project order
    QSize size; // the global canvas size
    QColor background = Qt::white;
    int frameDelay = 500; // milliseconds
    bool backward = false;
};

// Loads a frame's picture, or nullopt when its file does not exist (the frame
// is then left out of the GIF). Failures to read raise KelvaraError. Called
// from several threads at once.
using GifFrameLoader = std::function<std::optional<QImage>(const QString& path)>;

struct GifSaveOptions {
    int threads = 0; // frames reduced and compressed at once; 0: one per core
    // Told k + 1 of count after frame k in save order, on the calling thread.
    // Answering "stop" ends the save there (see below).
    ProgressReport progress;
};

// The frame delay the writer accepts, and the warning shown otherwise.
constexpr int kGifMinFrameDelay = 40;
constexpr int kGifMaxFrameDelay = 90000;
bool GifFrameDelayValid(int milliseconds);
QString GifFrameDelayWarning();
// The name the save dialog proposes: the imported GIF's path with its
// extension replaced by ".gif" (just ".gif" when no GIF was imported).
QString GifSaveProposedName(const QString& importedGifPath);
// The delay written to each frame: milliseconds / 10, truncated.
uint16_t GifDelayHundredths(int milliseconds);

// Composes every frame on the canvas in save order (backward reverses it),
// reduces it to its own palette and writes the file layout to `sink`: the
// first frame written carries the loop-forever extension, every frame a
// graphic control extension with the delay. Frames are reduced and compressed
// in parallel; the bytes do not depend on the thread count. A project with no
// frame to write raises "Unsupported GIF version" and writes nothing. A delay
// outside 40..90000 ms raises the delay warning. Returns true when the whole
// file went out, false when the progress report said stop (the sink then
// holds the start of a file that must be thrown away).
bool EncodeGifProject(const GifSaveProject& project, const GifFrameLoader& load, GifByteSink& sink,
                      const GifSaveOptions& options = {});

// The same into `path`, through a temporary file renamed into place only when
// everything was written: an error or a stop leaves no new file and an
// earlier file at `path` as it was. Returns false when stopped.
bool SaveGifProject(const GifSaveProject& project, const GifFrameLoader& load, const QString& path,
                    const GifSaveOptions& options = {});
