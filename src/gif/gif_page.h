#pragma once
// The "GIF animator" page of the main window: the GIF project's frame list
// and its editing, the global parameters, the composed current frame at 1:1
// and the looping preview. Every control carries its designer name as object
// name and its hint as tool tip.
#include "frames/save_frames.h"
#include "platform/image/save_options.h"

#include <QWidget>
#include <functional>

class Dialogs;
class FrameStore;
class GifFrameView;
class GifPreviewView;
class GifProject;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class TForm22;
class TfImageSize;
class TfRotate;

class TGifPage : public QWidget {
    Q_OBJECT
public:
    TGifPage(GifProject& project, Dialogs& dialogs, QProgressBar* progress, TForm22& series,
             QWidget* parent = nullptr);

    // Hooks the main window (and tests) set.
    std::function<void()> showPage;               // bring the page to the front
    std::function<void(const QString&)> gifOpened;  // a GIF file is about to be imported
    std::function<int()> resolution = [] { return 96; };  // dpi of split files
    ImageSaveChooser splitChooser;                // empty: the plain Dialogs::saveFile
    std::function<bool(TForm22&)> runSeries;      // modal run of the series dialog
    std::function<bool(TfImageSize&)> runImageSize;
    std::function<bool(TfRotate&)> runRotate;

    int currentIndex() const;
    void selectRow(int row);

    // The import of an animated GIF (also File > Open with a ".gif" file).
    void importGif(const QString& path);
    // "Save GIF", the button and the menu command.
    void saveGif();

    // Handlers.
    void ShowCurrentGifFrame();
    void ListBox3Click();
    void SpeedButton23Click();
    void Panel2DblClick();
    void SpeedButton4Click();
    void GIFviewMouseDown(const QPoint& point);
    void Edit2Change(const QString& text);
    void SpeedButton15Click();
    void SpeedButton16Click();
    void SpeedButton17Click();
    void SpeedButton18Click();
    void SpeedButton19Click();
    void SpeedButton26Click();
    void SpeedButton20Click();
    void SpeedButton21Click();
    void SpeedButton22Click();
    void SpeedButton3Click();
    void SpeedButton8Click();
    void SplitGIFClick();
    void btGIFpreviewClick();
    void btAddTransitionClick();
    void btTransitionDemoClick();
    void OffsetChange();
    void GlobalSizeChange();
    void RadioGroup1Click();
    void ResizeAllClick();
    void RotateAllClick();

    // The rows of the ControlTimer table that belong to this page.
    struct ControlRow {
        QWidget* control;
        std::function<bool()> enabledWhen;
    };
    std::vector<ControlRow> controlRows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildUpperPanel();
    QWidget* buildLowerPages();
    QToolButton* addButton(const char* name, const char* hint, const QIcon& icon, void (TGifPage::*handler)());
    void syncNames();
    void syncGlobalSize();
    void syncDelayText();
    void setBackground(const QColor& color);
    void growWindow();
    void stopPreview();
    void startPreview();
    int insertionIndex() const;
    QStringList framePaths() const;
    // Runs `action`; a raised error goes to the error box.
    void guarded(const std::function<void()>& action);

    GifProject& project_;
    Dialogs& dialogs_;
    QProgressBar* progress_;
    TForm22& series_;
    ImageSaveOptions splitOptions_;
    int splitFilterIndex_ = 1;

    QListWidget* list_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QLineEdit* delay_ = nullptr;
    QWidget* backgroundPanel_ = nullptr;
    QToolButton* picker_ = nullptr;
    QSpinBox* offX_ = nullptr;
    QSpinBox* offY_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QRadioButton* forward_ = nullptr;
    QRadioButton* backward_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QStackedWidget* lowerPages_ = nullptr;
    QWidget* viewTab_ = nullptr;
    QWidget* previewTab_ = nullptr;
    GifFrameView* view_ = nullptr;
    GifPreviewView* preview_ = nullptr;
};
