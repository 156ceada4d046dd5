#pragma once
// One editing step as the image editor's option pages describe it: which
// page's operation runs and with which values. The editor previews and
// applies it, Apply All repeats it for every frame and kelvara-cli edit
// reads it from its --op text. Only the fields of the chosen page count.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

struct EditOperation {
    // The option list's entries, in its order.
    enum class Page { Resize, Crop, Rotate, Flip, Color, Contrast, Brightness, Rgb, Hsv, Hsl };
    enum class Rotation { None, Clockwise90, CounterClockwise90, Half, Custom };
    enum class Flip { None, Horizontal, Vertical };

    Page page = Page::Resize;
    // Resize: target size (0 keeps that side) and filter 0..9.
    int width = 0;
    int height = 0;
    int filter = 0;
    // Crop: nothing happens unless width and height are both non-zero.
    QRect cropRect;
    // Rotate: the checked button; Custom turns by angle degrees counter-clockwise.
    Rotation rotation = Rotation::None;
    int angle = 0;
    bool smooth = false;
    // Flip.
    Flip flip = Flip::None;
    // Color: equalise first, then negative.
    bool equalize = false;
    bool negative = false;
    // Contrast -100..100, Brightness -255..255.
    int amount = 0;
    // RGB (red, green, blue), HSV (hue, saturation, value), HSL (hue, saturation, lightness).
    int first = 0;
    int second = 0;
    int third = 0;
};

// Runs the operation of the chosen page on picture. Uncovered area of a
// custom rotation gets background.
QImage applyEditOperation(const QImage& picture, const EditOperation& operation, const QColor& background);

// Reads kelvara-cli edit's operation text:
//   resize:W:H:FILTER  crop:L:T:W:H  rotate:DEG[:smooth]  flip:h  flip:v
//   equalize  negative  contrast:A  brightness:V  rgb:R:G:B  hsv:H:S:V  hsl:H:S:L
// Raises KelvaraError naming the text when it is not one of these.
EditOperation parseEditOperation(const QString& text);
