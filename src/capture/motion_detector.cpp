#include "capture/motion_detector.h"

#include "capture/motion_similarity.h"

void MotionDetector::start()
{
    // A burst still running from before would otherwise close the new
    // learning phase early and leave a threshold learned from a few frames.
    if (timer_.isActive()) {
        timer_.stop();
        setMode(MotionMode::Pause);
    }
    previous_ = QImage();
    learnSum_ = 0.0;
    learning_ = true;
    learnCount_ = 0;
}

double MotionDetector::addFrame(const QImage& frame)
{
    // The first frame is compared with itself, so it counts as perfectly still.
    const double similarity = Similarity(frame, previous_.isNull() ? frame : previous_);
    previous_ = frame;
    judge(similarity);
    return similarity;
}

void MotionDetector::judge(double similarity)
{
    if (timer_.isActive() && !learning_)
        return;
    if (learning_) {
        learnSum_ += similarity;
        ++learnCount_;
    }
    if (similarity < learnSum_) {
        timer_.start(kPhase);
        setMode(learning_ ? MotionMode::Learning : MotionMode::Recording);
    }
}

void MotionDetector::phaseTimerExpired()
{
    if (learning_) {
        learning_ = false;
        learnSum_ /= learnCount_;   // at least the frame that started the phase
    }
    timer_.stop();
    setMode(MotionMode::Pause);
}

void MotionDetector::setMode(MotionMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    if (onModeChanged)
        onModeChanged(mode);
}
