/*
 * Holds four equally sized RGB32 pictures and draws one step of a transition into TransitionImage
 * by handing the catalogue entry for the kind a TransitionStep. Resize replaces all four with
 * black pictures. BeginTransition fills them at the current size from the given pictures and the
 * background, starts TransitionImage as the outgoing picture and resets PointsPlaced.
 * RenderTransitionStep then turns a of b into a percentage and progress sizes and lets the entry
 * paint through a TransitionSurface, which wraps TransitionImage.
 */
#include "transitions/transition_engine.h"

#include "transitions/transition_catalogue.h"
#include "transitions/transition_geometry.h"
#include "transitions/transition_surface.h"

#include <QPainter>
#include <new>
#include <stdexcept>

namespace {

// A null QImage after construction means the pixels could not be allocated, so this throws
// std::bad_alloc instead of passing on an empty picture; the fill is opaque black.
QImage blankPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull())
        throw std::bad_alloc();
    picture.fill(0xff000000u);
    return picture;
}

// Draws the picture unscaled at (0, 0): parts beyond `size` are cut off and any uncovered area
// keeps the background. A null pointer or a null picture gives the plain background.
QImage composed(const QImage* picture, QSize size, QRgb background)
{
    QImage result(size, QImage::Format_RGB32);
    if (result.isNull())
        throw std::bad_alloc();
    // OR-ing in the alpha byte makes the fill opaque whatever alpha the given background carries.
    result.fill(background | 0xff000000u);
    if (picture != nullptr && !picture->isNull()) {
        QPainter painter(&result);
        painter.drawImage(QPoint(0, 0), *picture);
    }
    return result;
}

void ensureRgb32(QImage& picture)
{
    if (picture.format() != QImage::Format_RGB32)
        picture.convertTo(QImage::Format_RGB32);
}

} // namespace

TransitionEngine::TransitionEngine()
{
    // Starting at 1 x 1 keeps every picture non-null, so BeginTransition always has a size to
    // read.
    Resize(1, 1);
}

void TransitionEngine::Resize(int width, int height)
{
    // The check comes before any picture is replaced, so a rejected size leaves the engine as it
    // was.
    if (width < 1 || height < 1)
        throw std::invalid_argument("transition pictures need at least 1 x 1 pixels");
    OutgoingImage = blankPicture(width, height);
    IncomingImage = blankPicture(width, height);
    TransitionImage = blankPicture(width, height);
    BackgroundImage = blankPicture(width, height);
}

void TransitionEngine::BeginTransition(const QImage* outgoing, const QImage& incoming, QRgb background)
{
    // The size comes from TransitionImage, so a new picture size needs Resize first, as
    // TransitionPlayer::start does.
    const QSize size = TransitionImage.size();
    OutgoingImage = composed(outgoing, size, background);
    IncomingImage = composed(&incoming, size, background);
    BackgroundImage = composed(nullptr, size, background);
    // A separate copy, so each step painting into TransitionImage leaves OutgoingImage as an
    // unchanged source.
    TransitionImage = OutgoingImage.copy();
    PointsPlaced = 0;
}

void TransitionEngine::normalisePictures()
{
    // The fields are public and may be reassigned between steps, so the format is checked again on
    // every step.
    for (QImage* picture : {&OutgoingImage, &IncomingImage, &TransitionImage, &BackgroundImage})
        ensureRgb32(*picture);
    const QSize size = TransitionImage.size();
    for (const QImage* picture : {&OutgoingImage, &IncomingImage, &BackgroundImage}) {
        if (picture->size() != size)
            throw std::invalid_argument("transition work pictures differ in size");
    }
}

void TransitionEngine::RenderTransitionStep(int32_t a, int32_t b, uint32_t kind)
{
    const TransitionCatalogueEntry* entry = TransitionCatalogueLookup(kind);
    // Unknown kinds and steps outside 1 ≤ a ≤ b return before anything is converted or drawn.
    if (entry == nullptr || entry->draw == nullptr || b < 1 || a < 1 || a > b)
        return;
    normalisePictures();
    const int32_t width = TransitionImage.width();
    const int32_t height = TransitionImage.height();
    const int32_t percent = Percent(a, b);
    const ProgressSizes progress = ProgressSize(width, height, percent);
    // The surface asserts Format_RGB32, which is why normalisePictures has to run first.
    TransitionSurface surface(TransitionImage);
    TransitionStep step{a, b, width, height, percent, progress.pw, progress.ph, progress.u,
                        OutgoingImage, IncomingImage, BackgroundImage, TransitionImage, PointsPlaced, surface};
    entry->draw(step);
}
