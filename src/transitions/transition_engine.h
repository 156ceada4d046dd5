#pragma once
// TransitionEngine: draws single frames of a picture-to-picture transition of
// the AVI slide show. Step a of b of a TransitionKind changes TransitionImage
// so that it shows the outgoing picture giving way to the incoming one to the
// degree a / b. Nothing is timed or displayed here.
//
// Contract (the caller, the AVI composition, guarantees it): the four work
// pictures are W x H; a transition's steps come in order a = 1 .. b with the
// same b and kind; PointsPlaced is 0 before step 1 (BeginTransition does
// both); nothing else draws into TransitionImage between steps; after each
// step TransitionImage is the next output frame. Each step paints over the
// previous step's result. Only TransitionImage and PointsPlaced carry over.
//
// Not thread-safe: one engine, one transition at a time, on the UI thread.
#include <QImage>
#include <cstdint>

class TransitionEngine {
public:
    // The four work pictures, Format_RGB32 (other formats are converted on the
    // next step). Created at 1 x 1.
    QImage OutgoingImage;   // the old picture
    QImage IncomingImage;   // the new picture
    QImage TransitionImage; // the output, carried from step to step
    QImage BackgroundImage; // the background colour, used by the fade kinds
    // Random points (kind 25) or boxes (kind 26) placed so far.
    int32_t PointsPlaced = 0;

    TransitionEngine();

    // Makes all four pictures width x height, black.
    void Resize(int width, int height);

    // Prepares a transition at the current size: the background everywhere,
    // then `outgoing` (or nothing, for the first slide) and `incoming` drawn at
    // (0, 0); TransitionImage starts as OutgoingImage; PointsPlaced = 0.
    void BeginTransition(const QImage* outgoing, const QImage& incoming, QRgb background);

    // Draws step a (1 <= a <= b) of b of the kind. Kind 0 and kinds above 159
    // leave TransitionImage unchanged; so does a call outside 1 <= a <= b.
    void RenderTransitionStep(int32_t a, int32_t b, uint32_t kind);

private:
    void normalisePictures();
};
