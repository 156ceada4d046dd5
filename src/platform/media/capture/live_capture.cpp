#include "platform/media/capture/live_capture.h"

struct LiveCapture::Feed {};

std::vector<CaptureSource> AvailableCaptureSources() { return {}; }

LiveCapture::LiveCapture(QObject* parent) : QObject(parent) {}
LiveCapture::~LiveCapture() = default;

bool LiveCapture::open(const CaptureSource& source, const CaptureRequest&)
{
    source_ = source;
    error_ = source.name + QStringLiteral(": not available");
    return false;
}

void LiveCapture::close() { feed_.reset(); }
bool LiveCapture::isOpen() const { return bool(feed_); }
QSize LiveCapture::frameSize() const { return {}; }
QString LiveCapture::formatText() const { return {}; }
bool LiveCapture::startRecording(const RecordingSettings&) { return false; }
bool LiveCapture::stopRecording() { return true; }
bool LiveCapture::isRecording() const { return false; }
