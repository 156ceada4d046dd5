#pragma once
// One title of a DVD as the picture source of a range run (kelvara-cli grab):
// positions count from the title's start, seeks are exact (forward by
// decoding, backward by starting the title again), pictures come at the
// disc's display size with square pixels.
#include "platform/media/dvd/dvd_source.h"
#include "video/range_capture.h"

#include <memory>

// Whether `path` names a DVD: a folder, an .IFO file or an .iso image (any case).
bool IsDvdPath(const QString& path);

class DvdRangeSource : public RangeSource {
public:
    // Throws KelvaraError "<path>: <reason>" when the disc or title cannot be played.
    DvdRangeSource(const QString& path, int title);
    ~DvdRangeSource() override;

    int64_t duration() const { return duration_; }
    bool seek(int64_t position) override;
    int64_t position() override;
    QImage picture() override;

private:
    void restart();

    QString path_;
    int title_;
    std::unique_ptr<DvdSource> source_;
    bool havePicture_ = false;
    int64_t target_ = 0;
    int64_t duration_ = 0;
};
