/*
 * Keeps the GIF animator's frame list as three parallel vectors indexed by frame, NumGif, OffX and
 * OffY, together with the canvas size, background, delay and order. Each frame's picture lives in
 * a work-folder file named by its number. Editing operations write or copy that file through the
 * frame store first and only then insert the list entries, so all three vectors keep the same
 * length. Readers go through framePath and LoadGifFrameFile and skip frames whose file is missing.
 * saveProject turns the lists into the writer's input, and composeInPlayOrder applies the backward
 * setting.
 */
#include "gif/gif_project.h"

#include "frames/frame_store.h"
#include "frames/work_bitmap.h"
#include "gif/compose_gif_frame.h"
#include "platform/error.h"
#include "platform/image/image_file.h"
#include "platform/replacing_file.h"

#include <QFile>
#include <QImageReader>

QString GifProject::framePath(int index) const
{
    // With no work folder the path is empty, so frameExists answers false and the frame loads as
    // missing.
    if (store_.workFolder().isEmpty())
        return {};  // never a name in the current folder
    return store_.workFolder() + QStringLiteral("g%1.bmp").arg(NumGif.at(index));
}

bool GifProject::frameExists(int index) const
{
    return QFile::exists(framePath(index));
}

std::optional<QImage> GifProject::framePicture(int index) const
{
    return LoadGifFrameFile(framePath(index));
}

std::optional<QImage> GifProject::composedFrame(int index) const
{
    const std::optional<QImage> picture = framePicture(index);
    if (!picture)
        return std::nullopt;
    return ComposeGifFrame(globalSize, *picture, background, QPoint(OffX.at(index), OffY.at(index)));
}

int GifProject::storeFrameFile(const QImage& picture)
{
    // The number is read before takeGifFrameFile hands out the file, so it is the number of the
    // file that call returns.
    const int number = store_.counters().nextGifFrame;
    WriteWorkBitmap(picture, store_.takeGifFrameFile());
    return number;
}

int GifProject::copyFrameFile(const QString& source)
{
    const int number = store_.counters().nextGifFrame;
    const QString target = store_.takeGifFrameFile();
    QFile input(source);
    // The target is taken before the source opens, so a source that cannot be opened still uses up
    // a number.
    if (!input.open(QIODevice::ReadOnly))
        throw KelvaraError(source + QStringLiteral(": ") + input.errorString());
    ReplacingFile output(target);
    // Copies 1 MiB at a time, so a large file is never held whole in memory.
    constexpr qint64 kChunk = 1 << 20;
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(kChunk);
        if (input.error() != QFileDevice::NoError)
            throw KelvaraError(source + QStringLiteral(": ") + input.errorString());
        output.write(chunk);
    }
    // Only commit puts the target in place; a throw before it leaves no target file.
    output.commit();
    return number;
}

void GifProject::insertFrame(int index, int number)
{
    // All three vectors change together, so they keep one length.
    NumGif.insert(NumGif.begin() + index, number);
    OffX.insert(OffX.begin() + index, 0);
    OffY.insert(OffY.begin() + index, 0);
}

void GifProject::removeFrame(int index)
{
    QFile::remove(framePath(index));
    NumGif.erase(NumGif.begin() + index);
    OffX.erase(OffX.begin() + index);
    OffY.erase(OffY.begin() + index);
}

void GifProject::removeAll()
{
    // Uses framePaths, so this must run before the lists are cleared.
    store_.disposeFiles(framePaths());
    NumGif.clear();
    OffX.clear();
    OffY.clear();
    globalSize = QSize(0, 0);
}

void GifProject::swapFrames(int a, int b)
{
    std::swap(NumGif.at(a), NumGif.at(b));
    std::swap(OffX.at(a), OffX.at(b));
    std::swap(OffY.at(a), OffY.at(b));
}

void GifProject::growTo(QSize size)
{
    globalSize = globalSize.expandedTo(size);
}

void GifProject::setOffset(int index, QPoint offset)
{
    OffX.at(index) = offset.x();
    OffY.at(index) = offset.y();
}

QStringList GifProject::framePaths() const
{
    QStringList paths;
    for (int k = 0; k < count(); ++k)
        paths << framePath(k);
    return paths;
}

void GifProject::loadCapturedFrames(const ProgressReport& report)
{
    // Counts are read afresh each time: the report lets events run, and
    // they may change the lists.
    for (int i = 0; i < store_.count(); ++i) {
        if (store_.frameExists(i)) {
            appendFrame(copyFrameFile(store_.framePath(i)));
            // Reads only the size from the copy's header, which is enough to grow the canvas.
            growTo(QImageReader(framePath(count() - 1)).size());
        }
        if (!ReportProgress(report, i + 1, store_.count()))
            return;
    }
}

void GifProject::insertPicture(int index, const QImage& picture)
{
    const bool wasEmpty = empty();
    const int number = storeFrameFile(picture);
    // Only the first picture sets the size; later ones never grow or shrink it.
    if (wasEmpty)
        globalSize = picture.size();
    insertFrame(index, number);
}

void GifProject::appendPictureFiles(const QStringList& paths, const ProgressReport& report)
{
    for (int i = 0; i < paths.size(); ++i) {
        insertPicture(count(), ImageFile::load(paths[i]));
        if (!ReportProgress(report, i + 1, paths.size()))
            return;
    }
}

void GifProject::insertEmptyFrame(int index)
{
    QImage blank(empty() ? QSize(100, 100) : globalSize, QImage::Format_RGB888);
    blank.fill(background);
    insertFrame(index, storeFrameFile(blank));
    // For a project that already had frames this keeps the same size; an empty one becomes 100 x
    // 100.
    globalSize = blank.size();
}

bool GifProject::replacePicture(int index, const QImage& picture)
{
    if (index < 0 || index >= count() || !frameExists(index))
        return false;
    WriteWorkBitmap(picture, framePath(index));
    setOffset(index, QPoint(0, 0));
    return true;
}

int GifProject::moveFrame(int index, int step)
{
    const int target = index + step;
    if (index < 0 || index >= count() || target < 0 || target >= count())
        return index;
    swapFrames(index, target);
    return target;
}

void GifProject::copyToCapturedFrames(const ProgressReport& report)
{
    for (int i = 0; i < count(); ++i) {
        if (const std::optional<QImage> picture = framePicture(i))
            store_.addFrame(*picture, capturedCaption(i));
        if (!ReportProgress(report, i + 1, count()))
            break;
    }
    store_.setEditorIndex(store_.count() > 0 ? 0 : -1);
}

void GifProject::composeInPlayOrder(const std::function<void(const QImage& composed)>& take,
                                    const ProgressReport& report) const
{
    for (int k = 0; k < count(); ++k) {
        // With backward set and 3 frames, k = 0 composes frame 2.
        if (const std::optional<QImage> composed = composedFrame(orderedIndex(k)))
            take(*composed);
        if (!ReportProgress(report, k + 1, count()))
            return;
    }
}

QString GifProject::capturedCaption(int index) const
{
    // Example: name "clip" and index 0 give "clip[000001]".
    return ImportedGifName + u'[' + SixDigitNumber(index + 1) + u']';
}

GifSaveProject GifProject::saveProject() const
{
    GifSaveProject project;
    // The frames stay in project order; the encoder applies backward itself.
    for (int k = 0; k < count(); ++k)
        project.frames.push_back({framePath(k), QPoint(OffX[k], OffY[k])});
    project.size = globalSize;
    project.background = background;
    project.frameDelay = FrameDelay;
    project.backward = backward;
    return project;
}

std::optional<QImage> LoadGifFrameFile(const QString& path)
{
    if (!QFile::exists(path))
        return std::nullopt;
    QImage picture = ReadWorkBitmap(path);
    if (picture.isNull())
        return std::nullopt;
    return picture;
}

QString GifFrameName(int row)
{
    return QStringLiteral("Image %1").arg(row);
}

QString SixDigitNumber(int number)
{
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}
