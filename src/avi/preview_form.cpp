/*
 * Shows a slide show in its own always-on-top window, driven by a SlideShowPlayer. open() checks
 * the frame size and hands the player each slide's effect, duration and transition. Pictures are
 * loaded only when the player asks for a slide index, through a callback that reads the stored
 * show. The player's signals update the picture, the progress bar and error reports. Closing the
 * window stops playback and drops the show.
 */
#include "avi/preview_form.h"

#include "platform/error.h"
#include "platform/image/image_limits.h"
#include "platform/image/image_ops.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/display_pace.h"
#include "platform/ui/image_view.h"
#include "transitions/slide_show_player.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>

namespace {

// A slide's picture as the preview draws it: resampled to the frame size
// when stretching, otherwise at its own size.
QImage previewPicture(const Slide& slide, QSize size, bool stretch)
{
    // Without stretching, the loaded picture keeps its own size; with stretching, any size
    // mismatch is fixed by the fast linear resample below.
    QImage picture = LoadSlidePictureForFrame(slide.SlideFileName, size, stretch);
    if (stretch && picture.size() != size)
        picture = ImageOps::resample(picture, size.width(), size.height(), ImageOps::ResampleFilter::FastLinear);
    return picture;
}

std::vector<ShowSlide> showSlides(const std::vector<Slide>& slides)
{
    // Slide order is kept, so the player's indices match positions in show_.slides, which the
    // picture callback looks up by index.
    std::vector<ShowSlide> show;
    show.reserve(slides.size());
    for (const Slide& slide : slides)
        show.push_back({slide.SlideEffect, slide.SlideDuration, slide.SlideTransition});
    return show;
}

} // namespace

TPreviewForm::TPreviewForm(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , dialogs_(dialogs)
    , player_(new SlideShowPlayer(steadyClock_, DisplayFramesPerSecond(), this))
{
    setObjectName(QStringLiteral("PreviewForm"));
    player_->setObjectName(QStringLiteral("PreviewPlayer"));
    buildWindow();
    connect(play_, &QPushButton::clicked, this, &TPreviewForm::btPlayClick);
    connect(stop_, &QPushButton::clicked, this, &TPreviewForm::btStopClick);
    connect(player_, &SlideShowPlayer::pictureChanged, this, &TPreviewForm::showPicture);
    connect(player_, &SlideShowPlayer::progressChanged, progress_, &QProgressBar::setValue);
    connect(player_, &SlideShowPlayer::failed, this, &TPreviewForm::showFailure);
}

TPreviewForm::~TPreviewForm() = default;

void TPreviewForm::setClock(const PlayerClock& clock)
{
    player_->setClock(clock);
}

void TPreviewForm::open(const PreviewShow& show)
{
    try {
        // The size is checked before show_ is replaced; on failure the error is shown, the
        // previous show stays and the window is not opened.
        ImageLimits::checkWork(show.width, show.height, QStringLiteral("Preview"));
        show_ = show;
        const QSize size(show.width, show.height);
        // The callback reads show_ when it runs, not when it is made, so it depends on show_ still
        // holding the slides.
        player_->setShow(showSlides(show_.slides), size, show.background,
                         [this, size](int index) { return previewPicture(show_.slides.at(size_t(index)), size, show_.stretch); });
    } catch (const KelvaraError& failure) {
        dialogs_.error(failure.message());
        return;
    }
    // The bar counts slides, from 0 up to the number of slides.
    progress_->setRange(0, int(show_.slides.size()));
    progress_->setValue(0);
    stop_->setEnabled(false);
    resize(show.width + 30, show.height + 95);
    this->show();
    raise();
}

void TPreviewForm::btPlayClick()
{
    // Enabled first: a slide that cannot be read stops the show at once.
    stop_->setEnabled(true);
    player_->Play();
}

void TPreviewForm::btStopClick()
{
    player_->Stop();
    stop_->setEnabled(false);
}

// Escape stops the show, as "Stop" does; the window stays.
void TPreviewForm::keyPressEvent(QKeyEvent* event)
{
    // Escape only stops a running show; otherwise the key goes to the normal handling.
    if (event->key() == Qt::Key_Escape && stop_->isEnabled()) {
        btStopClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TPreviewForm::closeEvent(QCloseEvent* event)
{
    btStopClick();
    // Nothing of the show stays in memory while the window is closed.
    player_->setShow({}, QSize(1, 1), show_.background, {});
    show_.slides.clear();
    QWidget::closeEvent(event);
}

void TPreviewForm::showPicture()
{
    view_->setImage(player_->picture());
}

void TPreviewForm::showFailure(const QString& message)
{
    // A failure ends the show, so Stop is disabled before the error is shown.
    stop_->setEnabled(false);
    dialogs_.error(message);
}
