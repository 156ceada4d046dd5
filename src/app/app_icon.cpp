/*
 * Paints the icon with QPainter in a 64-unit square scaled to the requested pixel size. AppIcon
 * collects that drawing at six sizes into one QIcon, so each size is drawn at its own resolution
 * rather than scaled from a single bitmap.
 */
#include "app/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QImage AppIconImage(int size)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    // The premultiplied ARGB image starts uninitialised, so this fill is what leaves the corners
    // around the strip transparent.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are in 64ths of the image: for size 16, s is 0.25, so the strip at 6,4
    // with size 52x56 lands at 1.5,1 with size 13x14.
    const double s = size / 64.0;
    painter.scale(s, s);

    // The film strip.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 44, 52));
    painter.drawRoundedRect(QRectF(6, 4, 52, 56), 6, 6);
    painter.setBrush(QColor(230, 230, 230));
    // Six holes per edge, 8.5 units apart: the last spans y 50.5 to 55.5, inside the strip's
    // bottom at 60.
    for (int i = 0; i < 6; ++i) {
        painter.drawRect(QRectF(9, 8 + i * 8.5, 5, 5));
        painter.drawRect(QRectF(50, 8 + i * 8.5, 5, 5));
    }
    // The frame: sky, sun and hills.
    const QRectF frame(17, 12, 30, 40);
    QLinearGradient sky(frame.topLeft(), frame.bottomLeft());
    sky.setColorAt(0, QColor(80, 150, 230));
    sky.setColorAt(1, QColor(190, 225, 250));
    painter.setBrush(sky);
    painter.drawRect(frame);
    painter.setBrush(QColor(255, 200, 40));
    painter.drawEllipse(QPointF(38, 22), 5, 5);
    QPainterPath hills;
    hills.moveTo(frame.left(), frame.bottom());
    hills.lineTo(frame.left(), 40);
    hills.quadTo(25, 30, 33, 40);
    hills.quadTo(40, 34, frame.right(), 42);
    hills.lineTo(frame.right(), frame.bottom());
    hills.closeSubpath();
    painter.setBrush(QColor(60, 150, 70));
    painter.drawPath(hills);
    painter.end();
    return picture;
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(AppIconImage(size)));
    return icon;
}
