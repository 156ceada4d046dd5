#pragma once
// "Resizes all images" and "Rotates all images" of the GIF page: the dialog,
// then every GIF-frame file rewritten in place by the batch loops of
// frames/batch_frames.h. Both do nothing on an empty project and answer
// what they changed (the page then shows the first frame again).
// `run` shows the dialog and answers whether it closed with OK; an empty
// `run` shows it modally.
#include <QSize>
#include <functional>

class GifProject;
class QProgressBar;
class QWidget;
class TfImageSize;
class TfRotate;

// What a run did: nothing (empty project, dialog cancelled, size refused), or
// `done` of `total` frames rewritten. Each runs as a job of `parent`'s window
// (see RunningJob) that Stop or Escape there ends after the frame being
// rewritten; the frames rewritten so far stay so.
struct GifBatchRun {
    bool ran = false;
    int done = 0;
    int total = 0;
    bool stopped = false;
    bool closing = false;  // stopped for a close of the window: it is gone
};

// The dialog opens with the first frame's size. A size whose sides are not
// both at least 1 changes nothing; otherwise it becomes the global size and
// every frame's size. A text that is no integer raises the conversion error.
GifBatchRun ResizeAllGifFrames(GifProject& project, QWidget* parent, const std::function<bool(TfImageSize&)>& run,
                        QProgressBar* progress);

// Turns every frame by the dialog's choice; the global size stays.
GifBatchRun RotateAllGifFrames(GifProject& project, QWidget* parent, const std::function<bool(TfRotate&)>& run,
                        QProgressBar* progress);
