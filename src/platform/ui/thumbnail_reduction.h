#pragma once
// Pictures reduced to thumbnails. A smooth reduction of a large photo reads
// every source pixel through a weighted filter; a thumbnail needs that care
// only for its last step. Whole blocks of pixels are first averaged down to
// between one and a half and three times the thumbnail's size (a box filter,
// which keeps fine patterns from turning into moiré, unlike skipping pixels),
// and only that goes through the smooth filter.
#include <QImage>
#include <QSize>

// `picture` fitted into `box` (aspect ratio kept) as Format_RGB32; a null
// picture gives a null one.
QImage ReduceForThumbnail(const QImage& picture, const QSize& box);

// `picture` with each `factor` x `factor` block of pixels averaged into one
// (2 <= factor <= 16); columns and rows beyond the last whole block are left
// out. Pictures of three- and four-byte pixels keep their format, where
// averaging bytes is right (no unpremultiplied alpha); others are converted
// to Format_RGB32 or Format_ARGB32_Premultiplied first.
QImage AverageBlocks(const QImage& picture, int factor);
