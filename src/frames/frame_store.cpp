#include "frames/frame_store.h"

#include "frames/work_bitmap.h"
#include "platform/error.h"

#include <QFile>

FrameStore::FrameStore(QObject* parent) : QObject(parent)
{
}

void FrameStore::addFrame(const QImage& picture, const QString& caption)
{
    if (workFolder_.isEmpty())
        throw KelvaraError("Cannot create temporary directory");
    const QString number = QString::number(counters_.nextFrame);
    // The file comes first: a frame that cannot be written never enters the lists.
    WriteWorkBitmap(picture, workFolder_ + number + QStringLiteral(".bmp"));
    fileNumbers_.append(number);
    captions_.append(caption);
    ++counters_.nextFrame;
    editorIndex_ = 0;
    emit frameAdded(count() - 1, picture, caption);
}

QString FrameStore::framePath(int index) const
{
    return workFolder_ + fileNumbers_.at(index) + QStringLiteral(".bmp");
}

bool FrameStore::frameExists(int index) const
{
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
    fileNumbers_.removeAt(index);
    captions_.removeAt(index);
    emit frameRemoved(index);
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
    for (int i = 0; i < count(); ++i) {
        if (frameExists(i))
            QFile::remove(framePath(i));
    }
    fileNumbers_.clear();
    captions_.clear();
    emit cleared();
    editorIndex_ = -1;
    emit editorBlankRequested();
}

QString FrameStore::takeGifFrameFile()
{
    return QStringLiteral("g%1.bmp").arg(counters_.nextGifFrame++);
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
