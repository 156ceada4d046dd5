#include "gif/gif_project.h"

#include "frames/frame_store.h"
#include "frames/work_bitmap.h"
#include "gif/compose_gif_frame.h"
#include "platform/error.h"

#include <QFile>
#include <QPoint>

QString GifProject::framePath(int index) const
{
    return store_.workFolder() + QStringLiteral("g%1.bmp").arg(NumGif.at(index));
}

bool GifProject::frameExists(int index) const
{
    return QFile::exists(framePath(index));
}

std::optional<QImage> GifProject::framePicture(int index) const
{
    if (!frameExists(index))
        return std::nullopt;
    QImage picture = ReadWorkBitmap(framePath(index));
    if (picture.isNull())
        return std::nullopt;
    return picture;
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
    const int number = store_.counters().nextGifFrame;
    const QString file = store_.takeGifFrameFile();
    WriteWorkBitmap(picture, store_.workFolder() + file);
    return number;
}

int GifProject::copyFrameFile(const QString& source)
{
    const int number = store_.counters().nextGifFrame;
    const QString target = store_.workFolder() + store_.takeGifFrameFile();
    QFile::remove(target);
    if (!QFile::copy(source, target))
        throw KelvaraError(QStringLiteral("Cannot write ") + target);
    return number;
}

void GifProject::insertFrame(int index, int number)
{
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
    for (int k = 0; k < count(); ++k)
        QFile::remove(framePath(k));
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

GifSaveProject GifProject::saveProject() const
{
    GifSaveProject project;
    for (int k = 0; k < count(); ++k)
        project.frames.push_back({framePath(k), QPoint(OffX[k], OffY[k])});
    project.size = globalSize;
    project.background = background;
    project.frameDelay = FrameDelay;
    project.backward = backward;
    return project;
}

QString GifFrameName(int row)
{
    return QStringLiteral("Image %1").arg(row);
}

QString SixDigitNumber(int number)
{
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}
