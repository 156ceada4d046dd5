#include "video/dvd_range_source.h"

#include <QFileInfo>

bool IsDvdPath(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() || info.suffix().compare(QLatin1String("ifo"), Qt::CaseInsensitive) == 0 || IsDvdImage(path);
}

DvdRangeSource::DvdRangeSource(const QString& path, int title) : path_(path), title_(title)
{
    restart();
    duration_ = source_->titleDuration(title_);
}

DvdRangeSource::~DvdRangeSource() = default;

void DvdRangeSource::restart()
{
    source_.reset(); // one disc open at a time
    source_ = std::make_unique<DvdSource>(path_);
    source_->playTitle(title_);
    havePicture_ = false;
}

bool DvdRangeSource::seek(int64_t target)
{
    target_ = target;
    if (havePicture_ && target < source_->position())
        restart();
    source_->skipTowards(target);
    while (!havePicture_ || !source_->holds(target)) {
        if (havePicture_ && source_->position() > target)
            break; // a gap in the stream: the next picture stands for the target
        switch (source_->advance()) {
        case DvdSource::Step::Picture:
            havePicture_ = true;
            break;
        case DvdSource::Step::Still:
            source_->skipStill();
            break;
        case DvdSource::Step::End:
            source_->skipTowards(std::nullopt);
            return false;
        }
    }
    source_->skipTowards(std::nullopt);
    return true;
}

// The target when the picture's interval holds it (as the media engine
// answers), else the picture's own start.
int64_t DvdRangeSource::position() { return source_->holds(target_) ? target_ : source_->position(); }

QImage DvdRangeSource::picture() { return source_->picture(); }
