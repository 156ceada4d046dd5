/*
 * Runs one EditOperation through ImageOps and parses the text form of one. applyEditOperation
 * dispatches on the operation's page and reads only the fields that page uses. parseEditOperation
 * splits the text on colons and checks the field count and value ranges for each name. It then
 * fills the matching fields and raises KelvaraError "bad operation" quoting the whole text on any
 * mismatch. A parsed rotation is always Custom.
 */
#include "platform/image/edit_operation.h"

#include "platform/error.h"
#include "platform/image/image_ops.h"

#include <QStringList>
#include <cstdlib>
#include <vector>

namespace {

// ImageOps::rotate turns counter-clockwise by the given degrees, so a clockwise quarter turn is
// 270. The fixed quarter and half turns never smooth.
QImage rotated(const QImage& picture, const EditOperation& operation, const QColor& background)
{
    switch (operation.rotation) {
    case EditOperation::Rotation::Clockwise90: return ImageOps::rotate(picture, 270, background, false);
    case EditOperation::Rotation::CounterClockwise90: return ImageOps::rotate(picture, 90, background, false);
    case EditOperation::Rotation::Half: return ImageOps::rotate(picture, 180, background, false);
    case EditOperation::Rotation::Custom:
        return ImageOps::rotate(picture, operation.angle, background, operation.smooth);
    case EditOperation::Rotation::None: break;
    }
    // Rotation::None returns the picture unchanged.
    return picture;
}

QImage coloured(const QImage& picture, const EditOperation& operation)
{
    // Equalise runs before negative. With neither flag set, the picture comes back as it is.
    QImage result = picture;
    if (operation.equalize)
        result = ImageOps::equalize(result);
    if (operation.negative)
        result = ImageOps::negative(result);
    return result;
}

// Whole-number fields of text after its name; raises on anything else.
std::vector<int> numbers(const QString& text, const QStringList& parts, int count)
{
    // Reads parts[1] to parts[count]. Past the end, parts.value yields an empty string, which
    // fails toInt, so a short list raises instead of reading out of range. For example,
    // "crop:0:0:10:x" raises on "x".
    std::vector<int> values;
    for (int i = 1; i <= count; ++i) {
        bool ok = false;
        values.push_back(parts.value(i).toInt(&ok));
        if (!ok)
            throw KelvaraError(QStringLiteral("bad operation \"%1\"").arg(text));
    }
    return values;
}

} // namespace

QImage applyEditOperation(const QImage& picture, const EditOperation& operation, const QColor& background)
{
    using Page = EditOperation::Page;
    switch (operation.page) {
    // A width or height of 0 keeps that side, and the filter index goes through filterFromIndex.
    case Page::Resize:
        return ImageOps::resample(picture, operation.width, operation.height,
                                  ImageOps::filterFromIndex(operation.filter));
    case Page::Crop:
        // A zero width or height means no crop rectangle was chosen, so the picture passes through
        // unchanged.
        if (operation.cropRect.width() != 0 && operation.cropRect.height() != 0)
            return ImageOps::crop(picture, operation.cropRect);
        return picture;
    case Page::Rotate: return rotated(picture, operation, background);
    case Page::Flip:
        if (operation.flip == EditOperation::Flip::None)
            return picture;
        return ImageOps::flip(picture, operation.flip == EditOperation::Flip::Horizontal
                                           ? ImageOps::FlipDirection::Horizontal
                                           : ImageOps::FlipDirection::Vertical);
    case Page::Color: return coloured(picture, operation);
    case Page::Contrast: return ImageOps::contrast(picture, operation.amount);
    case Page::Brightness:
        // Brightness is the same shift applied to all three channels.
        return ImageOps::intensity(picture, operation.amount, operation.amount, operation.amount);
    case Page::Rgb: return ImageOps::intensity(picture, operation.first, operation.second, operation.third);
    case Page::Hsv: return ImageOps::shiftHsv(picture, operation.first, operation.second, operation.third);
    case Page::Hsl: return ImageOps::shiftHsl(picture, operation.first, operation.second, operation.third);
    }
    // Reached only by a page value outside the enum.
    return picture;
}

EditOperation parseEditOperation(const QString& text)
{
    // For example, "resize:800:0:3" splits into ["resize", "800", "0", "3"]. Only the name is
    // lower-cased here; the flip letters are compared exactly as given.
    const QStringList parts = text.split(u':');
    const QString name = parts.first().toLower();
    const auto bad = [&] { return KelvaraError(QStringLiteral("bad operation \"%1\"").arg(text)); };
    // Requires exactly count whole numbers after the name, so both missing and extra fields raise.
    const auto expect = [&](int count) {
        if (parts.size() != count + 1)
            throw bad();
        return numbers(text, parts, count);
    };
    using Page = EditOperation::Page;
    EditOperation operation;
    if (name == u"resize") {
        const auto v = expect(3);
        // The filter must index one of the kResampleFilterCount filters.
        if (v[2] < 0 || v[2] >= ImageOps::kResampleFilterCount)
            throw bad();
        operation.page = Page::Resize;
        operation.width = v[0];
        operation.height = v[1];
        operation.filter = v[2];
    } else if (name == u"crop") {
        const auto v = expect(4);
        operation.page = Page::Crop;
        // For example, "crop:10:20:300:200" gives a 300x200 rectangle at (10, 20).
        operation.cropRect = QRect(v[0], v[1], v[2], v[3]);
    } else if (name == u"rotate") {
        // Accepts an angle alone, or an angle followed by "smooth" in any case. "rotate:30:fast"
        // has three parts without "smooth" and raises.
        const bool smooth = parts.size() == 3 && parts[2].toLower() == u"smooth";
        if (parts.size() != 2 && !smooth)
            throw bad();
        operation.page = Page::Rotate;
        operation.rotation = EditOperation::Rotation::Custom;
        // An angle that is not a whole number, such as "rotate:12.5", raises here.
        operation.angle = numbers(text, parts, 1)[0];
        operation.smooth = smooth;
    } else if (name == u"flip" && parts.size() == 2 && (parts[1] == u"h" || parts[1] == u"v")) {
        operation.page = Page::Flip;
        operation.flip = parts[1] == u"h" ? EditOperation::Flip::Horizontal : EditOperation::Flip::Vertical;
    } else if ((name == u"equalize" || name == u"negative") && parts.size() == 1) {
        operation.page = Page::Color;
        operation.equalize = name == u"equalize";
        operation.negative = name == u"negative";
    } else if (name == u"contrast" || name == u"brightness") {
        operation.page = name == u"contrast" ? Page::Contrast : Page::Brightness;
        operation.amount = expect(1)[0];
        // For example, "brightness:-300" exceeds 255 and raises, while "contrast:100" passes.
        const int limit = operation.page == Page::Contrast ? 100 : 255;
        if (std::abs(operation.amount) > limit)
            throw bad();
    } else if (name == u"rgb" || name == u"hsv" || name == u"hsl") {
        const auto v = expect(3);
        // The editor's slider ranges: RGB +-255; hue +-180, the others +-100.
        const bool rgb = name == u"rgb";
        if (std::abs(v[0]) > (rgb ? 255 : 180) || std::abs(v[1]) > (rgb ? 255 : 100)
            || std::abs(v[2]) > (rgb ? 255 : 100))
            throw bad();
        // hsv and hsl share the same limits and differ only in the page they select.
        operation.page = name == u"rgb" ? Page::Rgb : name == u"hsv" ? Page::Hsv : Page::Hsl;
        operation.first = v[0];
        operation.second = v[1];
        operation.third = v[2];
    } else {
        throw bad();
    }
    return operation;
}
