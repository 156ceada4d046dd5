#pragma once
// TPreviewForm: the "Preview" window of the AVI Creator. It plays the slide
// show on screen before it is written: each slide comes in through its
// transition and stays for its duration (SlideShowPlayer holds the timing).
// Created once with the AVI Creator and shown again, without waiting, on
// every "Preview"; it stays on top of the other windows.
#include "avi/slide_list.h"
#include "transitions/player_clock.h"

#include <QRgb>
#include <QWidget>
#include <vector>

class Dialogs;
class ImageView;
class QProgressBar;
class QPushButton;
class SlideShowPlayer;

// What "Preview" takes from the AVI Creator.
struct PreviewShow {
    std::vector<Slide> slides;
    int width = 100;                 // W, the frame size
    int height = 100;                // H
    QRgb background = 0xfffeffff;
    bool stretch = true;             // resample each picture to W × H
};

class TPreviewForm : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewForm(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TPreviewForm() override;

    // Opens the window for `show`: (W + 30) × (H + 95), the picture filled
    // with the background, the progress bar's maximum the slide count.
    // A frame size too large to hold gives an error and leaves it closed.
    void open(const PreviewShow& show);

    // Handlers, named after their controls.
    void btPlayClick();
    void btStopClick();

    // Times the show by `clock` from now on (tests move it by hand).
    void setClock(const PlayerClock& clock);
    SlideShowPlayer& player() { return *player_; }

protected:
    // Closing works as "Stop" and lets the slide pictures go.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void showPicture();
    void showFailure(const QString& message);

    Dialogs& dialogs_;
    SteadyPlayerClock steadyClock_;
    SlideShowPlayer* player_;
    PreviewShow show_;
    ImageView* view_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* stop_ = nullptr;
    QProgressBar* progress_ = nullptr;
};
