#pragma once
// The "Image Editor" page: ten operations chosen in an option list, each on
// its own page of controls, previewed live on the current frame (always
// reloaded from its file, so settings never accumulate), applied to the
// current frame ("Apply") or to every frame ("Apply All"), which rewrites
// the frame files in place and refreshes their thumbnails.
//
// The main window embeds the page, sets EditorIndex and calls
// openFrameInEditor / optionSwitch / blank as the frame store's selection
// and page switches require.
#include "platform/image/edit_operation.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

class Dialogs;
class EditorFrames;
class EditorView;
class ProgressBar;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class TfCropArea;

class ImageEditorPage : public QWidget {
    Q_OBJECT
public:
    ImageEditorPage(EditorFrames& frames, Dialogs& dialogs, ProgressBar& progress, QWidget* parent = nullptr);

    int editorIndex() const { return editorIndex_; }
    void setEditorIndex(int index) { editorIndex_ = index; }
    QSize editorBaseSize() const { return baseSize_; }
    QRect cropRect() const { return cropRect_; }
    EditorView* frameEditor() const { return view_; }

    // Loads frame EditorIndex into the preview, takes its size as the
    // base of the aspect rule and the Width/Height fields, resets the editor.
    void openFrameInEditor();
    // Shows the page of the option list's entry and sets up cropping.
    void optionSwitch();
    // "Default": the unchanged frame and all operation controls at neutral.
    void resetEditor();
    // No frame any more: grey view, EditorIndex -1.
    void blank();

    // The frame store's reactions while this page is shown and frames
    // exist: the user selected thumbnail index; the main window switched to
    // this page (which always opens the first frame).
    void frameSelected(int index);
    // A frame was added and its thumbnail highlighted: the editor points at
    // it and shows it. A range capture adds frames faster than anyone looks
    // at them, so the picture is loaded once the queued events have run, not
    // once per frame; an edit loads it first anyway (frameLoaded).
    void frameAdded(int index);
    void pageShown();

    // The operation the shown page describes with its current values.
    EditOperation currentOperation() const;

    // Runs the fine-tune dialog; tests replace it to answer for the user.
    std::function<int(TfCropArea&)> runCropDialog;

    // Colour of the uncovered corners of a rotation in the applied frame
    // (the hidden work view's background, the system's button face).
    static QColor buttonFace();

    void btApplyClick();
    void btApplyAllClick();
    void btDefaultClick();
    void btFineTuneClick();

private:
    // Loads frame EditorIndex unless the editor shows it already; false when
    // nothing can be loaded (an edit then has no sizes to work from).
    bool frameLoaded();
    // Shows frame EditorIndex's file with its size in the Resize fields; its
    // size, or nothing after telling the user why it cannot be read.
    std::optional<QSize> showCurrentFrame();
    // Every edit control back to "no change".
    void resetControls();
    QWidget* buildControls();
    QWidget* buildResizePage();
    QWidget* buildCropPage();
    QWidget* buildRotatePage();
    QWidget* buildFlipPage();
    QWidget* buildColorPage();
    QWidget* buildSliderPage(const QStringList& labels, const QStringList& names, const QList<QPair<int, int>>& ranges,
                             QList<QSlider*>& sliders);

    QString currentFile() const;
    bool currentFileExists() const;
    void preview();
    void applyTo(int index, const QImage& picture);
    void setCropRect(const QRect& rect);
    void sizeFieldChanged(QSpinBox* changed, QSpinBox* other, int changedBase, int otherBase);
    void zoomChanged();
    void frameEditorMouseMove();
    void setSpin(QSpinBox* spin, int value);

    EditorFrames& frames_;
    Dialogs& dialogs_;
    ProgressBar& progress_;

    int editorIndex_ = -1;
    QSize baseSize_{1, 1};
    QString loadedFile_;  // the frame file the editor shows; empty when none
    QRect cropRect_;
    bool cropDrag_ = false;
    bool quiet_ = false;
    bool followingAspect_ = false; // the other size field is being set
    bool openQueued_ = false;      // a new frame waits to be shown

    EditorView* view_;
    QComboBox* zoom_;
    QComboBox* option_;
    QStackedWidget* pages_;
    QSpinBox* width_;
    QSpinBox* height_;
    QCheckBox* aspect_;
    QComboBox* filter_;
    QLabel* cropLabels_[4];
    QRadioButton* rotations_[4];
    QSpinBox* angle_;
    QCheckBox* antialias_;
    QRadioButton* flips_[2];
    QCheckBox* equalize_;
    QCheckBox* negative_;
    QList<QSlider*> contrast_, brightness_, rgb_, hsv_, hsl_;
};
