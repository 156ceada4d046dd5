// The transition demonstration's controls and their places; behaviour is in
// gif_transition_form.cpp.
#include "gif/gif_preview.h"
#include "gif/gif_transition_form.h"
#include "transitions/gif_transition_effects.h"
#include "transitions/sample_pictures.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace {

// The fill colour of the form and of both picture panels, applied through paintSilver.
const QColor kSilver(192, 192, 192);
constexpr QSize kClientSize(352, 321);
// The size of the sample pictures. Each panel is this plus its border on every side, e.g. 154 x
// 113, and the effect box and the result player line up with it.
constexpr QSize kPictureSize(150, 109);
constexpr int kPanelBorder = 2;

void paintSilver(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, kSilver);
    widget->setPalette(palette);
    // Without auto-fill, the palette's Window colour is not painted behind the widget.
    widget->setAutoFillBackground(true);
}

QLabel* caption(const QString& text, QWidget* parent, QPoint at)
{
    auto* label = new QLabel(text, parent);
    label->move(at);
    return label;
}

// A sunken silver panel of `name` showing `picture` at 1:1.
QFrame* picturePanel(const char* name, const QImage& picture, QWidget* parent, QPoint at)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(kPanelBorder);
    paintSilver(panel);
    panel->setGeometry(QRect(at, kPictureSize + QSize(2 * kPanelBorder, 2 * kPanelBorder)));
    auto* view = new QLabel(panel);
    view->setPixmap(QPixmap::fromImage(picture));
    // The picture label sits inside the sunken border, at (2, 2) of the panel, so the 1:1 picture
    // is not covered by the frame.
    view->setGeometry(QRect(QPoint(kPanelBorder, kPanelBorder), kPictureSize));
    return panel;
}

} // namespace

void TTransitForm::buildWindow()
{
    setObjectName(QStringLiteral("TransitForm"));
    setWindowTitle(QStringLiteral("Transition effects"));
    setFixedSize(kClientSize);
    paintSilver(this);
    // Centred on the desktop rather than over the main window.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    caption(QStringLiteral("first image"), this, QPoint(12, 6));
    picturePanel("FirstImage", SamplePicture1(), this, QPoint(12, 24));
    caption(QStringLiteral("second image"), this, QPoint(186, 6));
    picturePanel("SecondImage", SamplePicture2(), this, QPoint(186, 24));

    caption(QStringLiteral("Effect"), this, QPoint(12, 152));
    effect_ = new QComboBox(this);
    effect_->setObjectName(QStringLiteral("EffectBox"));
    effect_->addItems(GifTransitionNames());
    effect_->setMaxVisibleItems(20);
    effect_->setCurrentIndex(0);
    effect_->setGeometry(12, 170, kPictureSize.width() + 2 * kPanelBorder, 24);

    caption(QStringLiteral("Result"), this, QPoint(186, 152));
    result_ = new GifPreviewView(this);
    result_->setObjectName(QStringLiteral("ResultPlayer"));
    // The player takes the place a panel's inner picture would have below the second image, (188,
    // 172). It stays hidden until a finished rendering shows it.
    result_->setGeometry(QRect(QPoint(186 + kPanelBorder, 170 + kPanelBorder), kPictureSize));
    result_->hide();

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setTextVisible(false);
    // The range matches kProgressEnd in the form's behaviour code, so a completed rendering fills
    // the bar.
    progress_->setRange(0, kGifTransitionIntervals + 1);
    // A full-width strip along the bottom edge: y = 321 - 16 = 305.
    progress_->setGeometry(0, kClientSize.height() - 16, kClientSize.width(), 16);
}
