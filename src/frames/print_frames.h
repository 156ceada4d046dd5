#pragma once
// "Print": every captured frame on a page of its own, through a print
// preview dialog where the user picks the position on the page, margins,
// the size mode and gamma correction. Page placement and drawing are plain
// functions so that they can be checked without a printer.
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>

class Dialogs;
class EditorFrames;
class ProgressBar;
class QPagedPaintDevice;
class QPainter;
class QWidget;

enum class PrintSizeMode { Normal, FitToPage, StretchToPage, SpecifiedSize };

struct PrintLayout {
    Qt::Alignment alignment = Qt::AlignCenter; // one of nine
    QMarginsF marginsMm{10, 10, 10, 10};
    PrintSizeMode sizeMode = PrintSizeMode::FitToPage;
    QSizeF specifiedSizeMm{100, 75};
    double gamma = 1.0;
};

// Where the picture goes on a page whose printable rectangle is pageMm (in
// millimetres). Normal uses the picture's own resolution; a picture that
// does not fit is still placed by the alignment (and clipped by the page).
QRectF placeOnPage(const QImage& picture, const QRectF& pageMm, const PrintLayout& layout);

// The picture with gamma correction: c becomes 255 (c / 255)^(1 / gamma).
QImage gammaCorrected(const QImage& picture, double gamma);

// Draws the pictures one per page on the device (a printer or a PDF writer).
void printPictures(QPagedPaintDevice& device, const QList<QImage>& pictures, const PrintLayout& layout);

// The whole command: loads every existing frame (progress bar shown while
// loading, hidden afterwards), then runs the print dialog modally.
// A frame that cannot be read is reported and left out. layout keeps the
// user's choices for the next print.
void printFrames(EditorFrames& frames, ProgressBar& progress, Dialogs& dialogs, PrintLayout& layout, QWidget* parent);
