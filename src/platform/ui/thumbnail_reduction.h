#pragma once
// Pictures reduced to thumbnails. Each thumbnail pixel is the average of the
// area of the picture it covers, partly covered pixels at the edges of that
// area weighed by how much of them it covers: the result matches Qt's smooth
// reduction, which also averages areas, but is made in one pass over the
// picture's rows (the smooth filter converts to 32 bits first and walks the
// picture twice). Averaging, unlike skipping pixels, keeps fine patterns
// from turning into moiré.
#include <QImage>
#include <QSize>

// `picture` fitted into `box` (aspect ratio kept) as Format_RGB32; a null
// picture gives a null one.
QImage ReduceForThumbnail(const QImage& picture, const QSize& box);

// `picture` reduced to exactly `size` (no larger than the picture in either
// direction) by averaging areas, as Format_RGB32. Pictures of three- and
// four-byte pixels are read as they are, where averaging bytes is right (no
// unpremultiplied alpha); others are converted first. Null when `size` is
// larger or empty, or memory runs out.
QImage AverageAreas(const QImage& picture, const QSize& size);
