#pragma once
// The two views of the GIF page's lower area: GIFview shows the composed
// current frame at 1:1 and reports mouse presses in picture coordinates;
// GIFpreview plays a list of pictures one at a time, each for its own time in
// milliseconds, starting again after the last while looping is on.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <vector>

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
