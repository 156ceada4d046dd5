#pragma once
// Writes a range's pictures to their files on a thread of its own, in the
// order they were sampled, so the next picture is decoded while the last one
// is encoded and flushed to the disk. A failed write, or a disk that runs
// low, stops the writing: the pictures still waiting are dropped, and the
// sampling is told to stop at its next sample.
#include "platform/image/save_options.h"
#include "platform/serial_worker.h"

#include <QImage>
#include <QString>
#include <functional>

class RangePictureWriter {
public:
    enum class Outcome { Written, Failed, LowSpace };

    // `written` runs on the writer's thread after each picture is on disk.
    RangePictureWriter(int dpi, ImageSaveOptions options, std::function<void(const QString& path)> written = {});

    // Queues the picture for path; waits while two pictures are pending, which
    // bounds the memory held. False once a write has failed or the disk ran
    // low: the run should stop.
    bool write(const QImage& picture, const QString& path);

    // Waits until every queued picture is written or dropped.
    Outcome finish();
    // With Failed: the message naming the file and the cause.
    QString failure() const { return failure_; }

private:
    static constexpr int kFailed = -2;
    static constexpr int kLowSpace = -3;

    const int dpi_;
    const ImageSaveOptions options_;
    const std::function<void(const QString&)> written_;
    QString failure_;       // written by the worker before its job fails
    SerialWorker worker_;   // last: stops before the members its jobs use go
};
