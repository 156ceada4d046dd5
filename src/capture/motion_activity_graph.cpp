/*
 * Keeps a black RGB strip whose add() shifts every row one pixel left and paints the new rightmost
 * column as a white bar whose top barTop() gives.
 */
#include "capture/motion_activity_graph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void ActivityGraph::fitTo(QSize size)
{
    if (picture_.size() == size || size.isEmpty())
        return;
    picture_ = QImage(size, QImage::Format_RGB888);
    picture_.fill(Qt::black);
}

int ActivityGraph::barTop(double similarity, int height)
{
    // For height 40 and similarity 0.97: 39 × 0.5 = 19.5, truncated to 19, so rows 19 to 38 turn
    // white.
    const double top = std::trunc((height - 1) * ((similarity - 0.95) / 0.04));
    return int(std::clamp(top, 0.0, double(std::max(height - 1, 0))));
}

void ActivityGraph::add(double similarity)
{
    if (picture_.isNull())
        return;
    const int width = picture_.width();
    const int height = picture_.height();
    const int top = barTop(similarity, height);
    for (int y = 0; y < height; ++y) {
        uchar* row = picture_.scanLine(y);
        std::memmove(row, row + 3, size_t(width - 1) * 3);
        const uchar value = y >= top && y < height - 1 ? 255 : 0;
        std::memset(row + size_t(width - 1) * 3, value, 3);
    }
}
