/*
 * Paints one project frame onto a background-filled canvas. The whole canvas is filled first. Then
 * only the part of the frame that falls inside the canvas is copied, row by row. 32-bit pixels are
 * unpacked channel by channel, and 24-bit rows are copied as they are.
 */
#include "gif/compose_gif_frame.h"

#include <QRect>
#include <cstring>

void ComposeGifFrame(QImage& canvas, const QImage& frame, const QColor& background, QPoint offset)
{
    Q_ASSERT(canvas.format() == QImage::Format_RGB888);
    const uint8_t fill[3] = {uint8_t(background.red()), uint8_t(background.green()), uint8_t(background.blue())};
    const int width = canvas.width();
    for (int y = 0; y < canvas.height(); ++y) {
        uint8_t* row = canvas.scanLine(y);
        for (int x = 0; x < width; ++x, row += 3)
            std::memcpy(row, fill, 3);
    }
    // Example: a 20x10 frame at offset (-5, 2) on a 100x100 canvas gives target (0, 2) of 15x10.
    const QRect target = QRect(offset, frame.size()).intersected(canvas.rect());
    if (target.isEmpty())
        return;
    // 32-bit pictures (what most readers deliver) are unpacked row by row;
    // other formats are converted once. Alpha is ignored: the copy is opaque.
    const bool packed32 = frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32;
    // RGB32, ARGB32 and RGB888 are read directly; every other format is converted to RGB888 first.
    const QImage source = packed32 || frame.format() == QImage::Format_RGB888
        ? frame
        : frame.convertToFormat(QImage::Format_RGB888);
    // Continuing the example, sourceX = 0 - (-5) = 5 and sourceY = 0, so the frame's first five
    // columns are skipped.
    const int sourceX = target.left() - offset.x();
    const int sourceY = target.top() - offset.y();
    for (int y = 0; y < target.height(); ++y) {
        uint8_t* out = canvas.scanLine(target.top() + y) + target.left() * 3;
        if (!packed32) {
            // Here the source is RGB888, so a row segment is one contiguous block of 3 bytes per
            // pixel.
            std::memcpy(out, source.constScanLine(sourceY + y) + sourceX * 3, static_cast<size_t>(target.width()) * 3);
            continue;
        }
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(sourceY + y)) + sourceX;
        for (int x = 0; x < target.width(); ++x, out += 3) {
            out[0] = static_cast<uint8_t>(qRed(in[x]));
            out[1] = static_cast<uint8_t>(qGreen(in[x]));
            out[2] = static_cast<uint8_t>(qBlue(in[x]));
        }
    }
}

QImage ComposeGifFrame(QSize size, const QImage& frame, const QColor& background, QPoint offset)
{
    QImage canvas(size, QImage::Format_RGB888);
    // A null canvas, such as one of an empty size, is returned unpainted instead of being written
    // to.
    if (!canvas.isNull())
        ComposeGifFrame(canvas, frame, background, offset);
    return canvas;
}
