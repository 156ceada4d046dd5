/*
 * Computes where each picture lands on a page in millimetres, draws pictures one per page with
 * gamma correction, and runs the Print command. placeOnPage combines sizeOnPage, which picks the
 * picture's size from the size mode, with alignedOffset, which divides the free space by the
 * alignment. printPictures converts that millimetre rectangle to device pixels. printFrames loads
 * every existing frame file under a stoppable job with the progress strip shown, reports each file
 * that fails to load and skips it, then runs PrintFramesDialog with the pictures and copies its
 * layout back.
 */
#include "frames/print_frames.h"

#include "frames/editor_frames.h"
#include "frames/frame_loop_guard.h"
#include "frames/print_frames_dialog.h"
#include "platform/error.h"
#include "platform/image/image_file.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/running_job.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <array>
#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;

QSizeF sizeOnPage(const QImage& picture, const QSizeF& area, const PrintLayout& layout)
{
    switch (layout.sizeMode) {
    case PrintSizeMode::Normal: {
        // Pixels divided by dpi give inches, so 960 pixels at 96 dpi are 10 inches, or 254 mm; a
        // picture with no stored resolution counts as 96 dpi.
        const int dpi = ImageFile::dpiOf(picture) > 0 ? ImageFile::dpiOf(picture) : 96;
        return QSizeF(picture.width(), picture.height()) * (kMmPerInch / dpi);
    }
    case PrintSizeMode::FitToPage: return QSizeF(picture.size()).scaled(area, Qt::KeepAspectRatio);
    case PrintSizeMode::StretchToPage: return area;
    case PrintSizeMode::SpecifiedSize: return layout.specifiedSizeMm;
    }
    // Reached only for a value outside the enum.
    return area;
}

double alignedOffset(double free, Qt::Alignment alignment, Qt::Alignment low, Qt::Alignment high)
{
    // Left or top wins when both sides are set, and neither side means centred. The free space is
    // negative for an oversized picture, so centring then moves the picture out by half the
    // overflow on each side.
    if (alignment & low)
        return 0;
    if (alignment & high)
        return free;
    return free / 2;
}

} // namespace

QRectF placeOnPage(const QImage& picture, const QRectF& pageMm, const PrintLayout& layout)
{
    // On a 210 by 297 mm sheet with 10 mm margins, the area is 190 by 277 at (10,10). Fitting a
    // 400 by 300 picture gives 190 by 142.5, and centring puts its top at 10 + 67.25 = 77.25 mm.
    const QRectF area = pageMm.marginsRemoved(layout.marginsMm);
    const QSizeF size = sizeOnPage(picture, area.size(), layout);
    const double x = alignedOffset(area.width() - size.width(), layout.alignment, Qt::AlignLeft, Qt::AlignRight);
    const double y = alignedOffset(area.height() - size.height(), layout.alignment, Qt::AlignTop, Qt::AlignBottom);
    return QRectF(area.topLeft() + QPointF(x, y), size);
}

QImage gammaCorrected(const QImage& picture, double gamma)
{
    // The copy is always RGB888 (three bytes per pixel, alpha dropped), even when a gamma of 1 or
    // at most 0 returns it with unchanged colours.
    QImage result = picture.convertToFormat(QImage::Format_RGB888);
    if (gamma <= 0 || std::abs(gamma - 1.0) < 1e-9)
        return result;
    std::array<uchar, 256> lut;
    for (int c = 0; c < 256; ++c)
        lut[c] = uchar(std::lround(255 * std::pow(c / 255.0, 1 / gamma)));
    for (int y = 0; y < result.height(); ++y) {
        uchar* row = result.scanLine(y);
        // Only the pixel bytes are mapped, width * 3 per row; any row padding is left untouched.
        for (int x = 0; x < result.width() * 3; ++x)
            row[x] = lut[row[x]];
    }
    return result;
}

void printPictures(QPagedPaintDevice& device, const QList<QImage>& pictures, const PrintLayout& layout)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw KelvaraError("The printer could not be started");
    const QPageLayout pageLayout = device.pageLayout();
    const QRectF pageMm(QPointF(0, 0), pageLayout.fullRect(QPageLayout::Millimeter).size());
    const QRect pagePixels = pageLayout.fullRectPixels(device.logicalDpiX());
    // Device pixels per millimetre, taken from the full sheet width; at 600 dpi this is about
    // 23.6.
    const double pixelsPerMm = pagePixels.width() / pageMm.width();
    // Painter coordinates start at the printable area; our layout counts from the sheet's edge.
    const QPointF origin = -QPointF(pageLayout.paintRectPixels(device.logicalDpiX()).topLeft());
    for (int i = 0; i < pictures.size(); ++i) {
        // A new page is started before every picture but the first, so n pictures fill n pages
        // with no blank page at the end.
        if (i > 0)
            device.newPage();
        const QRectF placed = placeOnPage(pictures[i], pageMm, layout);
        const QRectF target(origin + placed.topLeft() * pixelsPerMm, placed.size() * pixelsPerMm);
        painter.drawImage(target, gammaCorrected(pictures[i], layout.gamma));
    }
}

void printFrames(EditorFrames& frames, ProgressBar& progress, Dialogs& dialogs, PrintLayout& layout, QWidget* parent)
{
    const int count = frames.frameCount();
    if (count <= 0)
        return;
    QList<QImage> pictures;
    {
        // Reading only: a stop leaves nothing behind and prints nothing.
        const RunningJob job(parent ? parent->window() : nullptr, QStringLiteral("Print"));
        progress.setVisible(true);
        FrameLoopGuard guard(progress, 0, count - 1, false);
        for (int i = 0; i < count; ++i) {
            // Processing events lets the progress and a stop request be seen. A stop returns
            // before any dialog, so the pictures loaded so far are dropped.
            QCoreApplication::processEvents();
            if (job.stopRequested())
                return;
            // A missing file is skipped without a message; a file that fails to load is reported,
            // and the loop goes on to the next frame.
            if (QFileInfo::exists(frames.framePath(i))) {
                try {
                    pictures << ImageFile::load(frames.framePath(i));
                } catch (const KelvaraError& error) {
                    dialogs.error(error.message());
                }
            }
            progress.setValue(i);
        }
    }
    // The strip stays: hidden here, it was gone for every later operation.
    if (pictures.isEmpty())
        return;
    PrintFramesDialog dialog(pictures, layout, dialogs, parent);
    dialog.exec();
    // The layout is copied back whether the user printed or cancelled.
    layout = dialog.layout();
}
