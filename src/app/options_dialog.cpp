/*
 * Builds the Options dialog's two pages and runs the looping transition demonstration. Showing the
 * dialog loads TimeStamp and Resolution from the shared AppSettings and starts DemoTimer; hiding
 * it stops the timer and aborts the player. Each tick re-times the timer from the Duration field
 * and moves the demo view to the other sample picture. The move is animated by TransitionPlayer
 * for effects above index 0, and the player's pictureChanged signal feeds each intermediate
 * picture to the view. Only btOKClick writes back to AppSettings; the AVI Creator fields are read
 * through the accessors.
 */
#include "app/options_dialog.h"

#include "platform/numbers.h"
#include "platform/ui/display_pace.h"
#include "platform/ui/image_view.h"
#include "transitions/sample_pictures.h"
#include "transitions/transition_kinds.h"
#include "transitions/transition_player.h"
#include "platform/ui/decimal_spin_box.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

namespace {

// The demonstration panel's silver, which the fades through the background pass.
constexpr QRgb kDemoBackground = 0xffc0c0c0u;

// Trunc(seconds × 1000), exact on the field's decimal digits.
int millisecondsOf(double seconds)
{
    // For example, the Duration default 2.0 gives 2000 ms and a field value of 0.3 gives 300.
    return int(TruncDecimalProduct(seconds, 1000, std::numeric_limits<int>::max()));
}

// The index is the radio button's id, and that id is what settings_.timeStamp stores, so the order
// fixes the meaning of stored values.
const char* const kTimeStampItems[] = {"filename_hh-mm-ss-ff", "filename_hh.mm.ss,ff", "filename[hh-mm-ss-ff]",
                                       "filename[hh.mm.ss,ff]"};

QDoubleSpinBox* secondsField(const QString& name, double minimum, double maximum, double value, QWidget* parent)
{
    // One decimal with 0.1 steps keeps every value a whole number of milliseconds for
    // millisecondsOf.
    auto* field = new DecimalSpinBox(parent);
    field->setObjectName(name);
    field->setDecimals(1);
    field->setSingleStep(0.1);
    field->setRange(minimum, maximum);
    field->setValue(value);
    return field;
}

} // namespace

TfOptions::TfOptions(AppSettings& settings, QWidget* parent)
    : QDialog(parent)
    , settings_(settings)
    , demoTimer_(new QTimer(this))
    , player_(new TransitionPlayer(steadyClock_, DisplayFramesPerSecond(), this))
{
    setObjectName(QStringLiteral("fOptions"));
    setWindowTitle(QStringLiteral("Options"));

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->addTab(makeOutputPage(), QStringLiteral("Output"));
    pages_->addTab(makeAviCreatorPage(), QStringLiteral("AVI Creator"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TfOptions::btOKClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
    setFixedSize(427, 298);

    demoTimer_->setObjectName(QStringLiteral("DemoTimer"));
    demoTimer_->setInterval(1000);
    connect(demoTimer_, &QTimer::timeout, this, &TfOptions::DemoTimerTimer);
    player_->setObjectName(QStringLiteral("DemoPlayer"));
    // Every picture the player produces during a transition replaces the demo view's image.
    connect(player_, &TransitionPlayer::pictureChanged, this, [this] { demo_->setImage(player_->picture()); });
}

void TfOptions::setClock(const PlayerClock& clock)
{
    player_->setClock(clock);
}

QWidget* TfOptions::makeOutputPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));

    resolution_ = new QLineEdit(QStringLiteral("72"), page);
    resolution_->setObjectName(QStringLiteral("edResolution"));
    resolution_->setToolTip(QStringLiteral("changes the resolution of an images"));
    resolution_->setFixedWidth(64);
    auto* resolutionRow = new QHBoxLayout;
    resolutionRow->addWidget(new QLabel(QStringLiteral("Resolution:"), page));
    resolutionRow->addWidget(resolution_);
    resolutionRow->addWidget(new QLabel(QStringLiteral("dpi"), page));
    resolutionRow->addStretch(1);

    auto* group = new QGroupBox(QStringLiteral("  format of the time stamp filename   "), page);
    group->setObjectName(QStringLiteral("rgTimeStamp"));
    auto* groupLayout = new QVBoxLayout(group);
    timeStamp_ = new QButtonGroup(page);
    // Button ids 0–3 follow kTimeStampItems; button 0 stays checked only until showEvent applies
    // the stored setting.
    for (int i = 0; i < 4; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(kTimeStampItems[i]), group);
        item->setObjectName(QStringLiteral("rbTimeStamp%1").arg(i));
        timeStamp_->addButton(item, i);
        groupLayout->addWidget(item);
    }
    timeStamp_->button(0)->setChecked(true);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(resolutionRow);
    layout->addSpacing(6);
    layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

QWidget* TfOptions::makeAviCreatorPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));

    effect_ = new QComboBox(page);
    effect_->setObjectName(QStringLiteral("cbEffect"));
    effect_->addItems(TransitionKindListItems());
    effect_->setMaxVisibleItems(20);
    // The field stays narrow; its list opens wide enough for the longest name.
    effect_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    effect_->setMinimumContentsLength(12);
    effect_->view()->setMinimumWidth(effect_->view()->sizeHintForColumn(0) + 24);
    effect_->setCurrentIndex(0);
    duration_ = secondsField(QStringLiteral("seDuration"), 0.5, 50.0, 2.0, page);
    // Transition may exceed Duration (2.0 against 0.5); demonstrationStep then starts the next
    // transition from the picture reached.
    transition_ = secondsField(QStringLiteral("seTransition"), 0.5, 2.0, 1.0, page);

    demo_ = new ImageView(page);
    demo_->setObjectName(QStringLiteral("imDemo"));
    // A 150×109 picture area plus the view's frame on each side.
    demo_->setFixedSize(150 + 2 * demo_->frameWidth(), 109 + 2 * demo_->frameWidth());
    demo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    demo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    demo_->setSelectionEnabled(false);
    demo_->setBackground(QColor::fromRgb(kDemoBackground));
    demo_->setFrameShape(QFrame::Panel);
    demo_->setFrameShadow(QFrame::Sunken);
    // nextIsFirstSample_ starts false, so the first tick targets SamplePicture2 again; after that
    // the two pictures alternate.
    demo_->setImage(SamplePicture2());

    duration_->setFixedWidth(72);
    transition_->setFixedWidth(72);

    auto* group = new QGroupBox(QStringLiteral("   Defaults for New Frames   "), page);
    group->setObjectName(QStringLiteral("gbDefaults"));
    auto* grid = new QGridLayout(group);
    const auto label = [group](const char* text, QWidget* buddy) {
        auto* caption = new QLabel(QString::fromLatin1(text), group);
        caption->setBuddy(buddy);
        return caption;
    };
    grid->addWidget(label("Transition effect:", effect_), 0, 0);
    grid->addWidget(effect_, 0, 1, 1, 3);
    grid->addWidget(label("Duration (sec):", duration_), 1, 0);
    grid->addWidget(duration_, 1, 1);
    grid->addWidget(label("Transition (sec):", transition_), 2, 0);
    grid->addWidget(transition_, 2, 1);
    grid->addWidget(demo_, 1, 3, 3, 1, Qt::AlignTop | Qt::AlignRight);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    return page;
}

int TfOptions::transitionKind() const
{
    // The kind is the list index; demonstrationStep treats index 0 as no animated effect.
    return effect_->currentIndex();
}

void TfOptions::setTransitionKind(int kind)
{
    effect_->setCurrentIndex(kind);
}

double TfOptions::duration() const
{
    return duration_->value();
}

double TfOptions::transitionTime() const
{
    return transition_->value();
}

void TfOptions::selectAviCreatorPage()
{
    pages_->setCurrentIndex(1);
}

void TfOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // An out-of-range stored id yields no button, so the previous check stays.
    if (QAbstractButton* item = timeStamp_->button(settings_.timeStamp))
        item->setChecked(true);
    resolution_->setText(QString::number(settings_.resolution));
    // The first show starts at 1000 ms; later shows keep the interval the last tick set from
    // Duration.
    demoTimer_->start();
}

void TfOptions::hideEvent(QHideEvent* event)
{
    demoTimer_->stop();
    // Aborting keeps a running transition from updating the view while the dialog is hidden.
    player_->abort();
    QDialog::hideEvent(event);
}

void TfOptions::btOKClick()
{
    // 72 is the fallback given to StrToIntDef for the field's text.
    settings_.resolution = StrToIntDef(resolution_->text(), 72);
    // The group is exclusive and starts with button 0 checked, so an id from 0 to 3 is stored.
    settings_.timeStamp = timeStamp_->checkedId();
    accept();
}

void TfOptions::DemoTimerTimer()
{
    // Re-reading Duration on every tick lets edits take effect on the next cycle: Duration 3.5
    // gives 3500 ms. Restarting after the step counts the wait from the new transition's start.
    demoTimer_->setInterval(millisecondsOf(duration()));
    demoTimer_->stop();
    demonstrationStep();
    demoTimer_->start();
}

void TfOptions::demonstrationStep()
{
    lastEffect_ = transitionKind();
    // A transition still running (Transition longer than Duration) gives way
    // to the next one from the picture it has reached.
    const QImage from = demo_->image();
    const QImage to = nextIsFirstSample_ ? SamplePicture1() : SamplePicture2();
    nextIsFirstSample_ = !nextIsFirstSample_;
    const int milliseconds = millisecondsOf(transitionTime());
    // With effect 0, aborting first stops an earlier transition from overwriting the immediate
    // swap.
    if (lastEffect_ > 0) {
        // The silver background is passed so that fades pass through the panel's colour.
        player_->start(from, to, uint32_t(lastEffect_), milliseconds, kDemoBackground);
    } else {
        player_->abort();
        demo_->setImage(to);
    }
}
