#pragma once
// The GIF page's lower area and its two views: GIFview shows the composed
// current frame at 1:1 and reports mouse presses in picture coordinates;
// GIFpreview plays a list of pictures one at a time, each for its own time in
// milliseconds, starting again after the last while looping is on.
#include <QImage>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>
#include <vector>

// The size the main window takes so that GIFview shows a canvas of `canvas`
// whole: each side grows to canvas + (335 high, 260 wide) when the canvas is
// larger than 165 x 540 on that side and the grown side still fits the
// screen. The window never shrinks.
QSize GrownWindowSize(QSize window, QSize screen, QSize canvas);

class GifFrameView : public QWidget {
    Q_OBJECT
public:
    explicit GifFrameView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

signals:
    void pressed(const QPoint& point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage image_;
};

class GifPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit GifPreviewView(QWidget* parent = nullptr);

    void append(const QImage& picture, int milliseconds);
    // Removes every picture and stops playing.
    void clear();
    void setLoop(bool loop) { loop_ = loop; }
    void play();
    void stop();

    bool playing() const { return timer_.isActive(); }
    int count() const { return static_cast<int>(pictures_.size()); }
    int currentIndex() const { return current_; }
    const QImage& picture(int index) const { return pictures_.at(static_cast<size_t>(index)).image; }
    int displayTime(int index) const { return pictures_.at(static_cast<size_t>(index)).milliseconds; }

signals:
    void pictureShown(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Picture {
        QImage image;
        int milliseconds;
    };
    void showPicture(int index);
    void advance();

    std::vector<Picture> pictures_;
    QTimer timer_;
    int current_ = -1;
    bool loop_ = false;
};

// PageControl3, the GIF page's lower area: two pages with hidden headers of
// which exactly one shows, GIFframeViewTab holding GIFview and GIFpreviewTab
// holding GIFpreview.
class GifLowerPages : public QStackedWidget {
    Q_OBJECT
public:
    explicit GifLowerPages(QWidget* parent = nullptr);

    GifFrameView* view() const { return view_; }
    GifPreviewView* preview() const { return preview_; }

    // GIFview takes the canvas size and the composed picture, is centred
    // across its page when narrower, and shows.
    void showFrame(const QImage& composed, QSize canvas);
    // GIFview empties to 0 x 0.
    void blankFrame();
    // Back to the frame page; the preview stops and empties.
    void stopPreview();
    // The preview page, with an empty preview of `canvas` size centred at the
    // top; append the pictures, then playPreview().
    void startPreview(QSize canvas);
    // Shows the preview and plays it round and round.
    void playPreview();

private:
    QWidget* viewTab_;
    QWidget* previewTab_;
    GifFrameView* view_;
    GifPreviewView* preview_;
};
