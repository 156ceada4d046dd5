/*
 * Paints the two demonstration pictures with QPainter on 32-bit canvases, then reduces each one to
 * an 8-bit indexed image over the fixed 16-colour palette. Each picture is drawn back to front.
 * Later shapes cover earlier ones, so the order of the calls decides what shows.
 */
#include "transitions/sample_pictures.h"

#include <QPainter>
#include <QPolygon>

namespace {

constexpr QSize kSize(150, 109);

// The 16 colours of the classic VGA palette.
QList<QRgb> vgaPalette()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QImage toSixteenColours(const QImage& picture)
{
    // ThresholdDither gives each pixel the nearest palette colour without dithering. Every colour
    // painted here is one of the palette's, so the shapes keep their exact colours.
    return picture.convertToFormat(QImage::Format_Indexed8, vgaPalette(), Qt::ThresholdDither);
}

} // namespace

// Hills under a day sky with the sun.
QImage SamplePicture1()
{
    QImage picture(kSize, QImage::Format_RGB32);
    picture.fill(QColor(0, 255, 255));
    QPainter painter(&picture);
    // No outline: every shape is filled by the brush alone.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 0));
    painter.drawEllipse(QPoint(118, 24), 14, 14);
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(QRect(18, 16, 40, 14));
    painter.drawEllipse(QRect(36, 10, 30, 14));
    painter.setBrush(QColor(0, 128, 0));
    // The hills reach past the canvas edges and are clipped to it. The darker one is drawn first
    // and is partly covered by the lighter one.
    painter.drawEllipse(QRect(-40, 62, 140, 90));
    painter.setBrush(QColor(0, 255, 0));
    painter.drawEllipse(QRect(60, 70, 150, 80));
    painter.setBrush(QColor(128, 0, 0));
    // The trunk comes before the crown, so the crown's circle (rows 36 to 60) hides the top of the
    // trunk, which spans rows 52 to 74.
    painter.drawRect(QRect(30, 52, 6, 22));
    painter.setBrush(QColor(0, 128, 0));
    painter.drawEllipse(QPoint(33, 48), 12, 12);
    painter.end();
    return toSixteenColours(picture);
}

// A sailing boat on the sea at dusk.
QImage SamplePicture2()
{
    QImage picture(kSize, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 128));
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(0, 40, 150, 30), QColor(128, 0, 128));
    painter.setBrush(QColor(255, 0, 0));
    // The sun is drawn before the sea band that starts at y = 70. With its centre at (75, 70) and
    // radius 22, the sea covers its lower half.
    painter.drawEllipse(QPoint(75, 70), 22, 22);
    painter.fillRect(QRect(0, 70, 150, 39), QColor(0, 0, 255));
    painter.fillRect(QRect(40, 80, 70, 2), QColor(255, 255, 0));
    painter.fillRect(QRect(52, 88, 46, 2), QColor(255, 255, 0));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawPolygon(QPolygon({QPoint(104, 30), QPoint(104, 78), QPoint(80, 78)}));
    painter.setBrush(QColor(192, 192, 192));
    painter.drawPolygon(QPolygon({QPoint(108, 40), QPoint(108, 78), QPoint(126, 78)}));
    painter.setBrush(QColor(128, 0, 0));
    painter.drawPolygon(QPolygon({QPoint(76, 80), QPoint(132, 80), QPoint(124, 90), QPoint(84, 90)}));
    painter.end();
    return toSixteenColours(picture);
}
