/*
 * Works out how a player shows a video's stored pictures. The display matrix becomes a count of
 * clockwise quarter turns plus a mirror flag, the stored size is rescaled to square pixels, and
 * Oriented applies the turn and mirror to a QImage.
 */
#include "platform/media/display_geometry.h"

#include <QTransform>
#include <cmath>

extern "C" {
#include <libavutil/display.h>
}

DisplayOrientation OrientationOfDisplayMatrix(const int32_t* matrix)
{
    if (!matrix)
        return {};
    // The matrix turns counter-clockwise; players undo that clockwise.
    const double angle = av_display_rotation_get(matrix);
    if (std::isnan(angle))
        return {};
    // Angles are measured clockwise here, so an angle of -90 gives quarter 1, which is one
    // clockwise turn.
    const long quarter = std::lround(-angle / 90.0);
    // An angle a degree or more off a multiple of 90 keeps the identity.
    if (std::abs(-angle - 90.0 * double(quarter)) >= 1.0)
        return {};
    // C++ remainders keep the sign of the dividend, so quarter -1 must become 3 turns.
    const int turns = int(((quarter % 4) + 4) % 4);
    // A mirrored matrix reads as the nearest turn; the signs of its terms
    // tell which side it mirrors.
    switch (turns) {
    case 1: return matrix[3] > 0 ? DisplayOrientation{1, true} : DisplayOrientation{1, false};
    case 3: return matrix[3] < 0 ? DisplayOrientation{3, true} : DisplayOrientation{3, false};
    case 2: {
        const bool mirrorX = matrix[0] < 0;
        const bool mirrorY = matrix[4] < 0;
        if (mirrorX && mirrorY)
            return {2, false};
        if (mirrorX)
            return {0, true};
        return mirrorY ? DisplayOrientation{2, true} : DisplayOrientation{};
    }
    default: return matrix[4] < 0 ? DisplayOrientation{2, true} : DisplayOrientation{};
    }
}

QSize SquarePixelSize(QSize stored, AVRational sampleAspect, int64_t maxPixels)
{
    if (sampleAspect.num <= 0 || sampleAspect.den <= 0 || sampleAspect.num == sampleAspect.den)
        return stored;
    // Adding den/2 rounds halves up: 720 with 32:27 gives (23040 + 13) / 27 = 853.
    const int64_t width
        = (int64_t(stored.width()) * sampleAspect.num + sampleAspect.den / 2) / sampleAspect.den;
    // Checking width against maxPixels / height avoids multiplying, which could overflow.
    if (width < 1 || width > maxPixels / std::max(1, stored.height()))
        return stored;
    return QSize(int(width), stored.height());
}

QImage Oriented(const QImage& picture, DisplayOrientation orientation)
{
    if (orientation.isIdentity() || picture.isNull())
        return picture;
    QImage turned = orientation.clockwiseTurns == 0
        ? picture
        : picture.transformed(QTransform().rotate(90.0 * orientation.clockwiseTurns));
    // The rotation may return another format, so the result is converted back to the input's
    // format.
    if (turned.format() != picture.format())
        turned.convertTo(picture.format());
    return orientation.mirrored ? std::move(turned).mirrored(true, false) : turned;
}
