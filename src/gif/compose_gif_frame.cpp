#include "gif/compose_gif_frame.h"

#include <QRect>
#include <cstring>

void ComposeGifFrame(QImage& canvas, const QImage& frame, const QColor& background, QPoint offset)
{
    Q_ASSERT(canvas.format() == QImage::Format_RGB888);
    const uint8_t fill[3] = {uint8_t(background.red()), uint8_t(background.green()), uint8_t(background.blue())};
    for (int y = 0; y < canvas.height(); ++y) {
        uint8_t* row = canvas.scanLine(y);
        for (int x = 0; x < canvas.width(); ++x, row += 3)
            std::memcpy(row, fill, 3);
    }
    const QRect target = QRect(offset, frame.size()).intersected(canvas.rect());
    if (target.isEmpty())
        return;
    const QImage rgb = frame.format() == QImage::Format_RGB888 ? frame : frame.convertToFormat(QImage::Format_RGB888);
    const int sourceX = target.left() - offset.x();
    const int sourceY = target.top() - offset.y();
    for (int y = 0; y < target.height(); ++y) {
        std::memcpy(canvas.scanLine(target.top() + y) + target.left() * 3,
                    rgb.constScanLine(sourceY + y) + sourceX * 3, static_cast<size_t>(target.width()) * 3);
    }
}

QImage ComposeGifFrame(QSize size, const QImage& frame, const QColor& background, QPoint offset)
{
    QImage canvas(size, QImage::Format_RGB888);
    if (!canvas.isNull())
        ComposeGifFrame(canvas, frame, background, offset);
    return canvas;
}
