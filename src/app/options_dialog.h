#pragma once
// TfOptions: the "Options" dialog. The "Output" page edits Resolution and
// TimeStamp of the AppSettings ("OK" stores them, closing otherwise does not);
// the "AVI Creator" page holds the defaults for new slides, read directly by
// the AVI Creator, and a looping demonstration of the chosen transition.
#include "platform/settings/app_settings.h"
#include "transitions/player_clock.h"

#include <QDialog>
#include <QImage>
#include <functional>

class ImageView;
class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QTabWidget;
class QTimer;
class TransitionPlayer;

class TfOptions : public QDialog {
    Q_OBJECT
public:
    TfOptions(AppSettings& settings, QWidget* parent = nullptr);

    // Times the demonstration's transitions by `clock` from now on (tests
    // move it by hand).
    void setClock(const PlayerClock& clock);
    TransitionPlayer& demoPlayer() { return *player_; }

    // What the AVI Creator reads when it adds slides.
    int transitionKind() const;
    void setTransitionKind(int kind);
    double duration() const;
    double transitionTime() const;
    // Opens the dialog on the "AVI Creator" page (its "Examples" button).
    void selectAviCreatorPage();

    // The "OK" handler: stores Resolution and TimeStamp and closes.
    void btOKClick();
    // One tick of the demonstration loop.
    void DemoTimerTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeOutputPage();
    QWidget* makeAviCreatorPage();
    void demonstrationStep();

    AppSettings& settings_;
    QTabWidget* pages_;
    QLineEdit* resolution_;
    QButtonGroup* timeStamp_;
    QComboBox* effect_;
    QDoubleSpinBox* duration_;
    QDoubleSpinBox* transition_;
    ImageView* demo_;
    QTimer* demoTimer_;
    bool nextIsFirstSample_ = false;
    int lastEffect_ = 0;
    SteadyPlayerClock steadyClock_;
    TransitionPlayer* player_;
};
