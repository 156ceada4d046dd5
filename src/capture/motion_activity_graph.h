#pragma once
// The motion detector's activity graph: a strip chart that scrolls one column
// to the left per frame and draws the frame's dissimilarity as a white bar
// in the newest column. A similarity of 0.99 or more draws nothing, 0.95 or
// less fills the column; in between the bar grows as the similarity falls.
#include <QImage>
#include <QSize>

class ActivityGraph {
public:
    // Re-makes the picture black at `size` when it has another size.
    void fitTo(QSize size);
    // Scrolls one column and draws the bar for `similarity`.
    void add(double similarity);
    const QImage& picture() const { return picture_; }

    // The first row of the bar for `similarity` in a picture `height` rows
    // high; the bar runs down to the last row, which it leaves out.
    static int barTop(double similarity, int height);

private:
    QImage picture_;   // Format_RGB888
};
