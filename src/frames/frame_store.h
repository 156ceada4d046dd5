#pragma once
// The captured frames: each one a bitmap file "<n>.bmp" in the work folder,
// listed in display order with its file number and caption. Numbers come from
// FrameCounters and are never given twice in a run. The store knows nothing
// of widgets: the thumbnail panel and the image editor page follow it through
// its signals. The list itself is kept on disk beside the frames (see
// FrameIndex) so that a program that dies does not take the user's frames
// with it.
#include "frames/frame_index.h"
#include "frames/frame_sink.h"
#include "platform/file_disposal.h"

#include <QObject>
#include <QStringList>
#include <cstdint>
#include <vector>

// The next captured-frame number and the next GIF-frame number; both start
// at 0 every run and only grow.
struct FrameCounters {
    int32_t nextFrame = 0;
    int32_t nextGifFrame = 0;
};

class FrameStore : public QObject, public FrameSink {
    Q_OBJECT
public:
    explicit FrameStore(QObject* parent = nullptr);

    // The work folder, with its trailing '/'; empty when none could be made
    // or it was deleted at the end of the run. Without one, nothing is
    // written: adding a frame or a GIF frame fails with `missingReason`
    // ("Cannot create temporary directory <folder>: <cause>"), and frame
    // paths are empty, never names relative to the current folder.
    void setWorkFolder(const QString& folder, const QString& missingReason = {});
    QString workFolder() const { return workFolder_; }
    // The work folder; throws the reason it is missing when there is none.
    QString requireWorkFolder() const;

    // The one entry of every grabbing window: writes the picture as the next
    // numbered bitmap, appends it to the lists, selects its thumbnail and
    // sets EditorIndex to 0. Throws KelvaraError when the file, or its line in
    // the list on disk, cannot be written; the frame is then not added.
    void addFrame(const QImage& picture, const QString& caption) override;

    int count() const { return static_cast<int>(fileNumbers_.size()); }
    const QStringList& fileNumbers() const { return fileNumbers_; }
    const QStringList& captions() const { return captions_; }
    // WorkFolder + FrameFileNumbers[i] + ".bmp"; empty without a work folder.
    QString framePath(int index) const;
    bool frameExists(int index) const;
    // The frame's picture; null when its file is missing.
    QImage framePicture(int index) const;

    // "Remove" after the user said Yes: deletes entry k and its file (a failed
    // delete is not reported), then points the editor at what remains.
    void removeFrame(int index);
    // "Remove All" after the user said Yes. FrameCounters stay as they are.
    void removeAllFrames();

    // Takes over frames found in the work folder (a program that died left
    // them) into an empty store, in the given order, and writes the list on
    // disk afresh. New frames are numbered after the highest one taken. The
    // lists are restored even when the list on disk cannot be written; that
    // failure is then raised as KelvaraError.
    void restoreFrames(const std::vector<IndexedFrame>& frames);

    // Takes the files away from their names at once and deletes them in the
    // background (see FileDisposal): for removing thousands of work files.
    void disposeFiles(const QStringList& paths) { disposal_.dispose(paths); }
    // Waits until the files given to disposeFiles are deleted.
    void waitForDisposal() { disposal_.wait(); }

    FrameCounters& counters() { return counters_; }
    const FrameCounters& counters() const { return counters_; }
    // The path of a new GIF-project frame (WorkFolder + "g<n>.bmp"); takes
    // the number. Throws as requireWorkFolder does, taking nothing.
    QString takeGifFrameFile();

    // EditorIndex: the frame open in the image editor, -1 for none.
    int editorIndex() const { return editorIndex_; }
    void setEditorIndex(int index) { editorIndex_ = index; }

    // The main window tells the store which page is shown; selection and
    // removal reach the editor only while the "Image Editor" page is shown.
    void setEditorPageShown(bool shown) { editorPageShown_ = shown; }
    bool editorPageShown() const { return editorPageShown_; }
    // The user selected thumbnail `index`.
    void userSelected(int index);
    // The main window switched to the "Image Editor" page.
    void editorPageEntered();

    // The view's hint: "" for 0, "1 Image", otherwise "<n> Images".
    static QString HintText(int count);

signals:
    // For the thumbnail panel.
    void frameAdded(int index, const QImage& picture, const QString& caption);
    void frameRemoved(int index);
    void cleared();
    void restored();  // the lists were filled at once by restoreFrames
    void selectRequested(int index);  // programmatic; runs no user reaction

    // For the image editor page.
    void editorOpenRequested(int index);    // open entry `index` in the editor
    void editorReloadRequested(int index);  // load entry `index`'s picture only
    void editorBlankRequested();            // show the empty grey view
    void editorOptionPageRequested();       // show the current option page again

private:
    void pointEditorAtFirstFrame();

    QString workFolder_;
    QString missingReason_;
    FrameIndex index_;
    FileDisposal disposal_;
    QStringList fileNumbers_;
    QStringList captions_;
    FrameCounters counters_;
    int editorIndex_ = -1;
    bool editorPageShown_ = true;
};
