/*
 * Adapts a QProgressBar to the ProgressBar interface by passing each of the four calls unchanged
 * to the widget.
 */
#pragma once
// The main window's QProgressBar as the ProgressBar the frame loops drive.
#include "frames/editor_frames.h"

#include <QProgressBar>
#include <QPointer>

class WidgetProgressBar : public ProgressBar {
public:
    explicit WidgetProgressBar(QProgressBar* bar) : bar_(bar) {}

    void setRange(int minimum, int maximum) override { bar_->setRange(minimum, maximum); }
    void setValue(int value) override { bar_->setValue(value); }
    int maximum() const override { return bar_->maximum(); }
    void setVisible(bool visible) override { bar_->setVisible(visible); }

private:
    // Not owned: the bar is never deleted here, and QPointer turns null once the widget is
    // destroyed.
    QPointer<QProgressBar> bar_;
};
