#pragma once
// TfAviCreator: the "AVI Creator" window. The user builds a SlideList of
// pictures, gives each slide its duration, transition time and transition
// effect, chooses the frame size, background, rate and the writer's pixel
// format, codec and quality, and presses "Write AVI". The list and the
// composition are logic of their own (slide_list.h, avi_composition.h); this
// window binds controls to them. Created once at start-up and shown modally.
#include "avi/avi_setup.h"
#include "avi/avi_writer.h"
#include "avi/slide_list.h"

#include <QDialog>
#include <functional>

class Dialogs;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class SettingsStore;
class ThumbnailView;
class TPreviewForm;

class TfAviCreator : public QDialog {
    Q_OBJECT
public:
    // `defaults` gives the kind, duration and transition of new slides (the
    // Options dialog's AVI Creator page); `examples` shows that page for an
    // effect ("Examples"). Reads the "Setup" values from `store`.
    TfAviCreator(Dialogs& dialogs, SettingsStore& store, std::function<SlideDefaults()> defaults,
                 std::function<void(int effect)> examples, QWidget* parent = nullptr);
    ~TfAviCreator() override;

    // Inserts a slide for each picture file in front of slide `at` (the
    // selection for "Insert", the drop point for dropped files).
    void insertFiles(int at, const QStringList& files);

    const SlideList& slides() const { return slides_; }
    // How picture files are read when slides are inserted or imported
    // (default: LoadSlidePicture).
    void setPictureLoader(SlidePictureLoader load) { load_ = std::move(load); }

    // "Export to AVI": replaces the list with the GIF project's frames and
    // makes the frame size the GIF's; `progress` hears (frames done, frames).
    void ImportGifProject(const GifProjectFrames& gif, const ProgressReport& progress = {});

    // The preview window, created with this one and shown by "Preview".
    TPreviewForm& previewForm() { return *previewForm_; }

    // Handlers, named after their controls.
    void btInsertClick();
    void btRemoveClick();
    void btRemoveAllClick();
    void btUpClick();
    void btDownClick();
    void SlideViewClick(int index);
    void btApplyAllClick();
    void btRandomEffectsClick();
    void btBackgroundClick();
    void btFileNameClick();
    void btAdvancedClick();
    void btPreviewClick();
    void btWriteAviClick();
    void btStopClick();
    void ControlTimerTimer();

protected:
    // Closing writes the "Setup" values and empties the list; while "Write
    // AVI" runs, it asks "Stop Write AVI?" and waits for the write.
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void connectControls();
    void refillCodecs();
    void chooseCodec();
    void currentChanged();
    void refreshCaption(int index);
    void showSize();
    QColor background() const;
    void setBackground(QRgb color);
    SlideDefaults defaultsForNewSlides() const;
    void saveSetup();

    Dialogs& dialogs_;
    SettingsStore& store_;
    std::function<SlideDefaults()> defaults_;
    std::function<void(int effect)> examples_;
    SlideList slides_;
    SlidePictureLoader load_ = LoadSlidePicture;
    AviWriter writer_;
    QRgb background_ = 0xfffeffff;
    bool showingSlide_ = false;   // fields follow a selection: no edit to store
    bool writing_ = false;        // "Write AVI" runs (events are let through per frame)

    ThumbnailView* slideView_;
    QToolButton* insert_;
    QToolButton* remove_;
    QToolButton* removeAll_;
    QToolButton* up_;
    QToolButton* down_;
    QLabel* size_;
    QDoubleSpinBox* transition_;
    QDoubleSpinBox* duration_;
    QComboBox* effect_;
    QPushButton* applyAll_;
    QPushButton* randomEffects_;
    QPushButton* examplesButton_;
    QSpinBox* frameWidth_;
    QSpinBox* frameHeight_;
    QLabel* backgroundSwatch_;
    QToolButton* backgroundButton_;
    QComboBox* fps_;
    QComboBox* pixelFormat_;
    QComboBox* codec_;
    QComboBox* quality_;
    QPushButton* advanced_;
    QCheckBox* stretch_;
    QLineEdit* fileName_;
    QToolButton* fileNameButton_;
    QPushButton* preview_;
    QPushButton* writeAvi_;
    QPushButton* stop_;
    QLabel* status_;
    QProgressBar* progress_;
    QTimer* controlTimer_;
    TPreviewForm* previewForm_;
};
