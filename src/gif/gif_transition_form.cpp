/*
 * Renders the chosen transition between the two sample pictures into the result player, then plays
 * it in a loop. The progress report is built on renderAgain_, the flag EffectBoxChange raises when
 * the effect changes during a rendering. The step callback then answers false, renderEffect
 * returns false, and the outer loop starts a fresh rendering of the new choice.
 */
#include "gif/gif_transition_form.h"

#include "gif/gif_preview.h"
#include "platform/ui/guards.h"
#include "transitions/gif_transition_effects.h"
#include "transitions/sample_pictures.h"

#include <QComboBox>
#include <QScopedValueRollback>

namespace {

constexpr int kDisplayMilliseconds = 100;
constexpr int kProgressEnd = kGifTransitionIntervals + 1;

} // namespace

TTransitForm::TTransitForm(QWidget* parent) : QDialog(parent)
{
    buildWindow();
    connect(effect_, &QComboBox::currentIndexChanged, this, &TTransitForm::EffectBoxChange);
    EffectBoxChange();
}

void TTransitForm::EffectBoxChange()
{
    // A choice made while a rendering runs restarts that rendering rather
    // than mixing two effects in one loop.
    if (rendering_) {
        renderAgain_ = true;
        return;
    }
    // rendering_ stays true for the whole loop and is restored when the loop ends, so only the
    // outermost call renders.
    const QScopedValueRollback busy(rendering_, true);
    while (!renderEffect()) {
    }
}

bool TTransitForm::renderEffect()
{
    renderAgain_ = false;
    // Clearing first keeps a restarted rendering from holding frames of the abandoned effect.
    result_->clear();
    ProgressBarGuard bar(progress_, kProgressEnd);
    const ProgressReport report = BarProgressReport(bar, &renderAgain_);
    bool complete = true;
    RenderGifTransition(SamplePicture1(), SamplePicture2(), Qt::white, 0, kGifTransitionIntervals,
                        [this] { return effect_->currentIndex(); },
                        [&](int i, const QImage& frame) {
                            result_->append(frame, kDisplayMilliseconds);
                            complete = report(i + 1, kProgressEnd);
                            return complete;
                        });
    if (!complete)
        return false;
    bar.setValue(kProgressEnd);
    result_->setLoop(true);
    result_->show();
    result_->play();
    return true;
}
