#pragma once
// The media engine as the picture source of a range run.
#include "platform/media/media_engine.h"
#include "video/range_capture.h"

class EngineRangeSource : public RangeSource {
public:
    explicit EngineRangeSource(MediaEngine& engine) : engine_(engine) {}
    bool seek(int64_t position) override { return engine_.setPosition(position); }
    int64_t position() override { return engine_.currentPosition(); }
    QImage picture() override { return engine_.grab(); }

private:
    MediaEngine& engine_;
};
