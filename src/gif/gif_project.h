#pragma once
// The GIF project of the "GIF animator" page: the ordered frames (file
// number and offset of each), the global canvas size, the background, the
// frame delay and the play order. Frame k's picture is the work-folder file
// "g<NumGif[k]>.bmp"; numbers come from the frame store's GIF-frame counter
// and are never reused in a run. A frame whose file is missing is never an
// error: readers skip it.
#include "gif/gif_save.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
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

    // What the GIF writer needs.
    GifSaveProject saveProject() const;

    FrameStore& store() { return store_; }

private:
    FrameStore& store_;
};

// "Image N" for row N counted from 1.
QString GifFrameName(int row);

// The six-digit (at least) number text of split files and copied captions:
// 1 -> "000001", 1234567 -> "1234567".
QString SixDigitNumber(int number);
