/*
 * Builds one-page PDF and PostScript documents in memory, each with a page of the picture's pixel
 * size divided by its dpi, measured in points. pdf paints the picture with a QPainter on a
 * QPdfWriter that writes into a QBuffer over a QByteArray. postScript streams cairo's PS surface
 * into a QByteArray through a write callback. Both treat a non-positive dpi as 72 and turn any
 * failure into KelvaraError prefixed with the path.
 */
#include "platform/image/document_writers.h"

#include "platform/error.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cairo-ps.h>
#include <cairo.h>
#include <memory>

namespace DocumentWriters {

namespace {

constexpr double kPointsPerInch = 72.0;

// A dpi of zero or below counts as 72, which gives one point per pixel and keeps the divisions
// below from dividing by zero.
int usableDpi(int dpi) { return dpi > 0 ? dpi : 72; }

// These deleters let unique_ptr release the cairo objects on every exit, including when checkCairo
// throws partway through.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDeleter {
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Cairo = std::unique_ptr<cairo_t, CairoDeleter>;

// cairo's stream callback. The closure is the QByteArray handed to
// cairo_ps_surface_create_for_stream, and the chunks are appended in the order cairo emits them.
cairo_status_t appendToBuffer(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

// Any status other than success becomes "<path>: <cairo's own message>".
void checkCairo(cairo_status_t status, const QString& path)
{
    if (status != CAIRO_STATUS_SUCCESS)
        throw KelvaraError(path + QStringLiteral(": ") + QString::fromUtf8(cairo_status_to_string(status)));
}

} // namespace

QByteArray pdf(const QImage& picture, int dpi, const QString& path)
{
    dpi = usableDpi(dpi);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and the painter live in this inner scope. The painter is destroyed first,
        // which ends painting, and then the writer is destroyed, which completes the document in
        // bytes before the emptiness check below.
        QPdfWriter writer(&buffer);
        writer.setResolution(dpi);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // For example, 600x300 pixels at 150 dpi gives a page of 288x144 points (4x2 inches).
        // ExactMatch keeps that size instead of letting Qt snap to a nearby standard page.
        writer.setPageSize(QPageSize(QSizeF(picture.width() * kPointsPerInch / dpi,
                                            picture.height() * kPointsPerInch / dpi),
                                     QPageSize::Point, QString(), QPageSize::ExactMatch));
        QPainter painter;
        if (!painter.begin(&writer))
            throw KelvaraError(path + QStringLiteral(": the PDF document could not be started"));
        // With the writer's resolution set to dpi, one device unit is one dot, so drawing at the
        // picture's pixel size fills the page exactly.
        painter.drawImage(QRect(0, 0, picture.width(), picture.height()), picture);
    }
    if (bytes.isEmpty())
        throw KelvaraError(path + QStringLiteral(": the PDF document could not be written"));
    return bytes;
}

QByteArray postScript(const QImage& picture, int dpi, const QString& path)
{
    dpi = usableDpi(dpi);
    // Format_RGB32 and CAIRO_FORMAT_RGB24 share the 0xffRRGGBB word layout.
    QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    // Points per pixel. At 300 dpi this is 0.24, so a 2400-pixel-wide picture becomes a page 576
    // points (8 inches) wide.
    const double scale = kPointsPerInch / dpi;
    QByteArray bytes;
    {
        Surface page(cairo_ps_surface_create_for_stream(appendToBuffer, &bytes, pixels.width() * scale,
                                                        pixels.height() * scale));
        checkCairo(cairo_surface_status(page.get()), path);
        // The image surface uses pixels' buffer in place, so pixels must outlive source. Here
        // source is destroyed when this scope closes, while pixels still exists.
        Surface source(cairo_image_surface_create_for_data(pixels.bits(), CAIRO_FORMAT_RGB24, pixels.width(),
                                                           pixels.height(), int(pixels.bytesPerLine())));
        checkCairo(cairo_surface_status(source.get()), path);
        Cairo cairo(cairo_create(page.get()));
        // The scale is applied to the context, not to the image, so the full-resolution pixels are
        // painted onto the smaller page.
        cairo_scale(cairo.get(), scale, scale);
        cairo_set_source_surface(cairo.get(), source.get(), 0, 0);
        cairo_paint(cairo.get());
        checkCairo(cairo_status(cairo.get()), path);
        // The context is released first, then the page is finished. This flushes all output
        // through appendToBuffer into bytes before the final status check and before bytes is
        // returned.
        cairo.reset();
        cairo_surface_finish(page.get());
        checkCairo(cairo_surface_status(page.get()), path);
    }
    return bytes;
}

} // namespace DocumentWriters
