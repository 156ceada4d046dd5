/*
 * Keeps the captured frames as numbered bitmap files in the work folder, with two parallel lists
 * (file numbers and captions) in display order and a journal on disk kept through FrameIndex. An
 * added frame goes to its file first, then to the journal, then to the lists, and only then is a
 * signal sent, so the thumbnail panel and the editor page only ever hear of frames already on
 * disk. editorIndex_ and editorPageShown_ decide which editor signals a change sends. The code
 * here only ever increases the counters, so within a run a number freed by a removal is not handed
 * out again.
 */
#include "frames/frame_store.h"

#include "frames/work_bitmap.h"
#include "platform/error.h"

#include <QFile>
#include <algorithm>

FrameStore::FrameStore(QObject* parent) : QObject(parent)
{
}

void FrameStore::setWorkFolder(const QString& folder, const QString& missingReason)
{
    workFolder_ = folder;
    missingReason_ = missingReason;
    // An empty folder gives an empty index path, which leaves the journal with no file, so its
    // appends and rewrites do nothing.
    index_.setPath(folder.isEmpty() ? QString() : folder + FrameIndex::fileName());
}

void FrameStore::addFrame(const QImage& picture, const QString& caption)
{
    // The number is read here but only taken after both writes succeed, so a failure leaves
    // nextFrame as it was. With nextFrame 5: 5.bmp is written, "+5 <caption>" is appended, the
    // lists gain "5", and nextFrame becomes 6.
    const QString number = QString::number(counters_.nextFrame);
    const QString path = requireWorkFolder() + number + QStringLiteral(".bmp");
    // The file comes first: a frame that cannot be written never enters the lists.
    WriteWorkBitmap(picture, path);
    // If the journal line cannot be written, the bitmap just written is deleted and the error is
    // passed on, so the folder holds no file that the lists do not know.
    try {
        index_.appendAdded(counters_.nextFrame, caption);
    } catch (const KelvaraError&) {
        QFile::remove(path);
        throw;
    }
    fileNumbers_.append(number);
    captions_.append(caption);
    ++counters_.nextFrame;
    editorIndex_ = 0;
    // The new frame was appended, so count() - 1 is its position; the panel uses it to look up the
    // frame's path.
    emit frameAdded(count() - 1, picture, caption);
}

QString FrameStore::requireWorkFolder() const
{
    if (workFolder_.isEmpty())
        throw KelvaraError(missingReason_.isEmpty() ? QStringLiteral("Cannot create temporary directory") : missingReason_);
    return workFolder_;
}

QString FrameStore::framePath(int index) const
{
    if (workFolder_.isEmpty())
        return {};
    return workFolder_ + fileNumbers_.at(index) + QStringLiteral(".bmp");
}

bool FrameStore::frameExists(int index) const
{
    // The bounds are checked first so framePath is only asked for a position that exists.
    return index >= 0 && index < count() && QFile::exists(framePath(index));
}

QImage FrameStore::framePicture(int index) const
{
    return frameExists(index) ? ReadWorkBitmap(framePath(index)) : QImage();
}

void FrameStore::removeFrame(int index)
{
    if (index < 0 || index >= count())
        return;
    if (frameExists(index))
        QFile::remove(framePath(index));
    // A record that cannot be written costs nothing: a restore skips a frame
    // whose file is gone.
    try {
        // The journal records file numbers, not list positions, so the number is parsed back from
        // its string; a failed write is dropped, as the comment above explains.
        index_.appendRemoved(fileNumbers_.at(index).toInt());
    } catch (const KelvaraError&) {
    }
    fileNumbers_.removeAt(index);
    captions_.removeAt(index);
    emit frameRemoved(index);
    // While the editor page is shown and frames remain, the editor is moved to frame 0 only if
    // that file exists. While the page is hidden, editorIndex_ is left as it was; it goes to -1
    // only when the list is empty.
    if (editorPageShown_ && count() > 0) {
        if (frameExists(0))
            pointEditorAtFirstFrame();
    } else if (count() == 0) {
        editorIndex_ = -1;
        emit editorBlankRequested();
    }
}

void FrameStore::pointEditorAtFirstFrame()
{
    emit editorReloadRequested(0);
    emit selectRequested(0);
    editorIndex_ = 0;
}

void FrameStore::removeAllFrames()
{
    // The paths are collected before the lists are cleared, because framePath reads fileNumbers_.
    QStringList paths;
    paths.reserve(count());
    for (int i = 0; i < count(); ++i)
        paths << framePath(i);
    disposal_.dispose(paths);
    fileNumbers_.clear();
    captions_.clear();
    try {
        index_.rewrite({});
    } catch (const KelvaraError&) {
        // As for "Remove": the files are gone, so a stale list restores nothing.
    }
    emit cleared();
    editorIndex_ = -1;
    emit editorBlankRequested();
}

void FrameStore::restoreFrames(const std::vector<IndexedFrame>& frames)
{
    // Restored numbers raise nextFrame past the highest one. With nextFrame 0, restoring 3, 17 and
    // 9 leaves it at 18.
    for (const IndexedFrame& frame : frames) {
        fileNumbers_.append(QString::number(frame.number));
        captions_.append(frame.caption);
        counters_.nextFrame = std::max(counters_.nextFrame, frame.number + 1);
    }
    editorIndex_ = count() > 0 ? 0 : -1;  // as after adding frames
    // restored is sent before the journal is rewritten, so the panel shows the frames even when
    // rewrite throws.
    emit restored();
    index_.rewrite(frames);
}

QString FrameStore::takeGifFrameFile()
{
    const QString folder = requireWorkFolder();
    // Post-increment: the path uses the current number and the counter moves on; requireWorkFolder
    // throws first, so a failure takes no number.
    return folder + QStringLiteral("g%1.bmp").arg(counters_.nextGifFrame++);
}

void FrameStore::userSelected(int index)
{
    if (!editorPageShown_ || count() == 0 || index < 0 || index >= count())
        return;
    editorIndex_ = index;
    emit editorOpenRequested(index);
}

void FrameStore::editorPageEntered()
{
    editorPageShown_ = true;
    // The page flag is set even with no frames, so later selections reach the editor.
    if (count() == 0)
        return;
    emit editorOptionPageRequested();
    editorIndex_ = 0;
    emit editorOpenRequested(0);
    emit selectRequested(0);
}

QString FrameStore::HintText(int count)
{
    if (count == 0)
        return {};
    if (count == 1)
        return QStringLiteral("1 Image");
    return QStringLiteral("%1 Images").arg(count);
}
