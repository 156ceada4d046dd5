/*
 * Makes a picture into a frame of the writer's size. Pictures that already fit are passed through,
 * and the rest are converted to RGB32 and stretched or centred on black.
 */
#include "avi/work_frame.h"

#include <QPainter>

QImage ComposeWorkFrame(const QImage& source, int width, int height, bool stretch)
{
    // Stretching or centring a same-size picture changes nothing, and both
    // opaque formats pack directly.
    const bool sameSize = source.size() == QSize(width, height);
    if (sameSize && (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_RGB888))
        return source;
    const QImage picture = source.convertToFormat(QImage::Format_RGB32);
    // convertToFormat gives a null image when it cannot allocate. A null result from a non-null
    // source therefore means failure, while a null source goes on to a black canvas.
    if (picture.isNull() != source.isNull())
        return QImage();   // no memory for the converted picture
    if (sameSize)
        return picture;
    QImage canvas(width, height, QImage::Format_RGB32);
    if (canvas.isNull())
        return canvas;
    canvas.fill(Qt::black);
    if (picture.isNull())
        return canvas;
    QPainter painter(&canvas);
    // Source mode copies the picture's pixels over the black canvas without blending.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (stretch)
        painter.drawImage(QRect(0, 0, width, height), picture);
    else
        painter.drawImage(QPoint((width - picture.width()) / 2, (height - picture.height()) / 2), picture);
    return canvas;
}
