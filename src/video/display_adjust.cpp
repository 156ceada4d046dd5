/*
 * Builds the picture the video view paints: a 24-bit RGB copy whose bytes, unless the adjustment
 * is neutral, are mapped through one 256-entry lookup table per channel. Each table folds that
 * channel's offset and the shared contrast together, so each pixel costs three lookups.
 */
#include "video/display_adjust.h"

#include <algorithm>
#include <array>

namespace {

using Table = std::array<uchar, 256>;

Table channelTable(int offset, int contrast)
{
    // Contrast below 0 flattens toward grey, above 0 steepens (100 thresholds).
    const double factor = contrast <= 0 ? (100.0 + contrast) / 100.0 : 100.0 / std::max(100.0 - contrast, 0.5);
    Table table{};
    for (int value = 0; value < 256; ++value) {
        const int shifted = std::clamp(value + offset, 0, 255);
        // The offset is clamped before contrast is applied. With contrast 50 the factor is 2, so
        // shifted 160 becomes 128 + 64 = 192. With contrast 100 the 0.5 floor gives a factor of
        // 200, so every value but 128 ends at 0 or 255.
        table[size_t(value)] = uchar(std::clamp(int(128.0 + (shifted - 128) * factor), 0, 255));
    }
    return table;
}

} // namespace

QImage AdjustForDisplay(const QImage& picture, const DisplayAdjustment& adjustment)
{
    QImage shown = picture.convertToFormat(QImage::Format_RGB888);
    if (adjustment.isNeutral() || shown.isNull())
        return shown;
    const Table tables[3] = {channelTable(adjustment.red, adjustment.contrast),
                             channelTable(adjustment.green, adjustment.contrast),
                             channelTable(adjustment.blue, adjustment.contrast)};
    for (int y = 0; y < shown.height(); ++y) {
        uchar* row = shown.scanLine(y);
        // Format_RGB888 stores R, G, B bytes per pixel, so the loop steps by three over width * 3
        // bytes and leaves any scan-line padding untouched.
        for (int x = 0; x < shown.width() * 3; x += 3) {
            row[x] = tables[0][row[x]];
            row[x + 1] = tables[1][row[x + 1]];
            row[x + 2] = tables[2][row[x + 2]];
        }
    }
    return shown;
}
