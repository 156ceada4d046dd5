#pragma once
// GifAnimatorPage, the "GIF animator" page of the main window: the GIF
// project's frame list and its editing, the global parameters, the composed
// current frame at 1:1 and the looping preview. Every control carries its
// designer name as object name and its hint as tool tip.
//
// The page is thin: gif_page_layout.cpp builds and places the controls, this
// class binds them to GifProject, whose operations hold the editing rules.
#include "frames/save_frames.h"
#include "platform/image/save_options.h"

#include <QWidget>
#include <functional>
#include <vector>

class Dialogs;
class QAbstractButton;
class GifLowerPages;
class GifProject;
struct GifBatchRun;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TForm22;
class TfImageSize;
class TfRotate;

class GifAnimatorPage : public QWidget {
    Q_OBJECT
public:
    GifAnimatorPage(GifProject& project, Dialogs& dialogs, QProgressBar* progress, TForm22& series,
                    QWidget* parent = nullptr);

    // Hooks the main window (and tests) set.
    std::function<void()> showPage;               // bring the page to the front
    std::function<void(const QString&)> gifOpened;  // a GIF file is about to be imported
    std::function<int()> resolution = [] { return 96; };  // dpi of split files
    ImageSaveChooser splitChooser;                // empty: the plain Dialogs::saveFile
    std::function<bool(TForm22&)> runSeries;      // modal run of the series dialog
    std::function<bool(TfImageSize&)> runImageSize;  // empty: shown modally
    std::function<bool(TfRotate&)> runRotate;        // empty: shown modally
    // "Export to AVI": hands the project to the AVI Creator; the button stays
    // disabled while this is empty.
    std::function<void()> exportToAvi;

    const GifProject& project() const { return project_; }

    // The import of an animated GIF (also File > Open with a ".gif" file).
    void importGif(const QString& path);
    // "Save GIF", the button and the menu command. While it runs, the page's
    // "Stop" button shows; pressing it ends the save without writing a file.
    void saveGif();

    // The rows of the ControlTimer table that belong to this page.
    struct ControlRow {
        QWidget* control;
        std::function<bool()> enabledWhen;
    };
    std::vector<ControlRow> controlRows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Layout (gif_page_layout.cpp).
    void buildPage();
    QWidget* buildUpperPanel();
    QGridLayout* buildToolButtons();
    QGroupBox* buildGlobalGroup();
    QGroupBox* buildCurrentGroup();
    QGroupBox* buildTransitionGroup();
    QWidget* buildOrderColumn();
    static QCursor pipetteCursor();
    static const QStringList& addImageFilters();

    // Behaviour.
    void connectControls();
    using Handler = std::function<void(GifAnimatorPage&)>;
    // Clicking `button` runs `handler` through guarded().
    void bindClick(QAbstractButton* button, const Handler& handler);
    // Runs `action`; the frame names and the size fields follow the project
    // afterwards, and a raised error goes to the error box.
    void guarded(const std::function<void()>& action);
    int currentIndex() const;
    int insertionIndex() const;
    void selectRow(int row);
    void syncNames();
    void syncGlobalSize();
    void syncDelayText();
    void syncOffsets(QPoint offset);
    void setBackground(const QColor& color);
    void growWindow();

    // What the controls do.
    void ShowCurrentGifFrame();
    void loadCapturedFrames();
    void copyToCapturedFrames();
    void addImage();
    void addImageSeries();
    void addPictureFiles(const QStringList& paths);
    void addEmptyImage();
    void removeCurrent();
    void removeAll();
    void moveCurrent(int step);
    void copyFrame();
    void pasteFrame();
    void openGif();
    void splitGif();
    void resizeAll();
    void rotateAll();
    void showFirstFrame();
    void chooseBackground();
    void pickerToggled();
    void pickBackgroundAt(const QPoint& point);
    void delayEdited(const QString& text);
    void offsetEdited();
    void globalSizeEdited();
    void orderChanged();
    void previewToggled();
    void addTransition();
    void showTransitionDemo();
    void startPreview();
    void batchDone(const GifBatchRun& run, const QString& verb);

    GifProject& project_;
    Dialogs& dialogs_;
    QProgressBar* progress_;
    TForm22& series_;
    ImageSaveOptions splitOptions_;
    int splitFilterIndex_ = 1;
    bool syncingNames_ = false;

    QListWidget* list_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QLineEdit* delay_ = nullptr;
    QWidget* backgroundPanel_ = nullptr;
    QToolButton* picker_ = nullptr;
    QSpinBox* offX_ = nullptr;
    QSpinBox* offY_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QRadioButton* backward_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QPushButton* stopSaveButton_ = nullptr;
    GifLowerPages* lower_ = nullptr;
};
