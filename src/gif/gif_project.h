#pragma once
// The GIF project of the "GIF animator" page: the ordered frames (file
// number and offset of each), the global canvas size, the background, the
// frame delay and the play order. Frame k's picture is the work-folder file
// "g<NumGif[k]>.bmp"; numbers come from the frame store's GIF-frame counter
// and are never reused in a run. A frame whose file is missing is never an
// error: readers skip it.
#include "gif/gif_save.h"
#include "platform/progress.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class FrameStore;

class GifProject {
public:
    explicit GifProject(FrameStore& store) : store_(store) {}

    std::vector<int> NumGif;
    std::vector<int> OffX;
    std::vector<int> OffY;
    QSize globalSize{0, 0};
    QColor background = Qt::white;
    int FrameDelay = 500;  // milliseconds
    bool backward = false;
    QString ImportedGifName;
    QString ImportedGifPath;

    int count() const { return static_cast<int>(NumGif.size()); }
    bool empty() const { return NumGif.empty(); }
    QString framePath(int index) const;
    bool frameExists(int index) const;
    // The frame's own picture; nullopt when its file is missing.
    std::optional<QImage> framePicture(int index) const;
    // The frame composed on the global canvas; nullopt when its file is missing.
    std::optional<QImage> composedFrame(int index) const;

    // Writes `picture` as the file of the next GIF-frame number and returns
    // that number. Throws KelvaraError when the file cannot be written.
    int storeFrameFile(const QImage& picture);
    // Copies a file byte for byte to the next GIF-frame file; returns the number.
    int copyFrameFile(const QString& source);

    // Adds frame `number` with offset (0, 0) at `index` (append when index == count()).
    void insertFrame(int index, int number);
    void appendFrame(int number) { insertFrame(count(), number); }
    // Deletes entry `index` and its file (when it exists).
    void removeFrame(int index);
    // Deletes every frame file and empties the lists; the size becomes 0 x 0.
    void removeAll();
    void swapFrames(int a, int b);
    // Raises each side of the global size that `size` exceeds.
    void growTo(QSize size);

    // Project index of save/play position k (the order setting applied).
    int orderedIndex(int k) const { return backward ? count() - 1 - k : k; }

    QPoint offset(int index) const { return QPoint(OffX.at(index), OffY.at(index)); }
    void setOffset(int index, QPoint offset);
    QStringList framePaths() const;

    // The page's editing operations. The loops report items done of their
    // count and end early when the report says stop; what they added so far
    // stays. Reader and writer errors raise KelvaraError.

    // Appends a byte-for-byte copy of every captured frame whose file exists;
    // the global size grows to hold each one.
    void loadCapturedFrames(const ProgressReport& report = {});
    // Stores `picture` as a new frame at `index`; a project that was empty
    // takes the picture's size as its global size.
    void insertPicture(int index, const QImage& picture);
    // insertPicture at the end for each picture file, in list order.
    void appendPictureFiles(const QStringList& paths, const ProgressReport& report = {});
    // A frame of the global size filled with the background at `index`; an
    // empty project becomes 100 x 100 first.
    void insertEmptyFrame(int index);
    // Writes `picture` over frame `index`'s file and puts the frame back at
    // offset (0, 0); does nothing and answers false when that file is missing.
    bool replacePicture(int index, const QImage& picture);
    // Swaps frame `index` with its neighbour `step` (-1 or +1) away and
    // returns the frame's new index; without that neighbour nothing moves.
    int moveFrame(int index, int step);
    // Every frame whose file exists becomes a captured frame, captioned by
    // capturedCaption; the image editor then points at the first one.
    void copyToCapturedFrames(const ProgressReport& report = {});
    // Each frame whose file exists composed on the canvas, in save/play order.
    void composeInPlayOrder(const std::function<void(const QImage& composed)>& take,
                            const ProgressReport& report = {}) const;
    // ImportedGifName + "[" + six-digit (index + 1) + "]".
    QString capturedCaption(int index) const;

    // What the GIF writer needs.
    GifSaveProject saveProject() const;

    FrameStore& store() { return store_; }

private:
    FrameStore& store_;
};

// The picture of a frame file; nullopt when the file is missing or holds no
// picture (such a frame is skipped, never an error).
std::optional<QImage> LoadGifFrameFile(const QString& path);

// "Image N" for row N counted from 1.
QString GifFrameName(int row);

// The six-digit (at least) number text of split files and copied captions:
// 1 -> "000001", 1234567 -> "1234567".
QString SixDigitNumber(int number);
