#pragma once
// The two places "Write AVI" sends its frames: the AVI writer, used the way
// the AVI Creator uses it (frames compressed into the temporary file, which
// then replaces the final file), and an MP4 or Matroska file written through
// the same compressors (kelvara-cli's .mp4 / .mkv outputs).
#include "avi/avi_composition.h"
#include "avi/avi_writer.h"

#include <memory>

class ContainerVideoFile;

// Through an AviWriter whose pixel format, compressor and quality the caller
// has chosen. Failures name the target and the cause, followed by the
// writer's own text.
class AviWriterSink : public SlideShowSink {
public:
    AviWriterSink(AviWriter& writer, bool stretch) : writer_(writer), stretch_(stretch) {}

    void begin(const QString& target, const QString& tempFile, int width, int height, int32_t frameTime) override;
    void addFrame(const QImage& frame) override;
    void finish(const ProgressReport& progress) override;
    void cancel() noexcept override;

private:
    AviWriter& writer_;
    bool stretch_;
    QString target_;
    QString tempFile_;
};

// An MP4 or Matroska file (the container follows the target's extension),
// written under the temporary name and renamed over the target when
// complete. The compressor is chosen by FourCC, as in the AVI writer's list.
class ContainerSink : public SlideShowSink {
public:
    ContainerSink(QString code, uint32_t quality);
    ~ContainerSink() override;

    void begin(const QString& target, const QString& tempFile, int width, int height, int32_t frameTime) override;
    void addFrame(const QImage& frame) override;
    void finish(const ProgressReport& progress) override;
    void cancel() noexcept override;

private:
    [[noreturn]] void fail(int code) const;

    QString code_;
    uint32_t quality_;
    QString target_;
    QString tempFile_;
    int64_t frames_ = 0;
    std::unique_ptr<ContainerVideoFile> file_;
};

// Whether a target name asks for an MP4 or Matroska file instead of an AVI.
bool IsContainerTarget(const QString& target);

// "VP80 cannot write 100×100 at 16 fps: <the encoder's reason>", or a .mp4 or
// .mkv file's "H264 cannot write 101×100 at 25 fps into mp4: ...".
QString CompressorRefusalMessage(const QString& code, const CompressorTarget& target,
                                 CompressorProbeCache* cache = nullptr);
