#pragma once
// The AVI Creator's slides: the ordered list of pictures that "Write AVI"
// turns into a video, each with its own duration, transition time and the
// transition kind that leads into it, and the editing rules of the list
// (insertion before the selection, removal, moves, the current slide, apply
// to all, random effects). No widgets: the window binds its thumbnails and
// fields to this list.
#include "platform/progress.h"

#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

// The list's capacity: slides 0 … 1000.
inline constexpr int MaxSlides = 1001;

struct Slide {
    QString SlideFileName;           // picture loaded when the slide is previewed or written
    int32_t SlideImageWidth = 0;     // size of the picture as loaded when inserted
    int32_t SlideImageHeight = 0;
    uint32_t SlideEffect = 0;        // TransitionKind 0..159 into this slide
    double SlideDuration = 2;        // seconds on screen, transition included
    double SlideTransition = 1;      // seconds of the transition into this slide
};

// What a newly added slide carries (the Options dialog's AVI Creator page).
struct SlideDefaults {
    uint32_t effect = 0;
    double duration = 2;
    double transition = 1;
};

// A time in general decimal form: up to 15 significant digits, no trailing
// zeros (2 → "2", 1.5 → "1.5"), with `decimalPoint` as the separator.
QString SlideTimeText(double seconds, const QString& decimalPoint);

// "Effect: 5;  Duration: 2 sec;  Transition: 1.5 sec", the times written
// with the user's decimal separator unless another is given.
QString SlideCaption(const Slide& slide, const QString& decimalPoint);
QString SlideCaption(const Slide& slide);

class SlideList {
public:
    int count() const { return int(slides_.size()); }
    bool isEmpty() const { return slides_.empty(); }
    bool isFull() const { return count() >= MaxSlides; }
    const Slide& at(int index) const { return slides_.at(size_t(index)); }
    const std::vector<Slide>& slides() const { return slides_; }

    // The slide the editor fields show and change; −1 for none. It may lie
    // beyond the list after a close (the operations below then ignore it).
    int CurrentSlide = -1;
    bool hasCurrent() const { return CurrentSlide >= 0 && CurrentSlide < count(); }

    // Puts `slide` at `index` (clamped to 0 … count), moving the slides from
    // there one place back. False, and nothing changes, when the list is full.
    bool insert(int index, const Slide& slide);

    // Removes the selected slide (slide 0 when `selected` is −1 or out of
    // range). CurrentSlide becomes the same index, the new last index when
    // the last slide went, or −1 when the list is now empty.
    void remove(int selected);

    // Empties the list; CurrentSlide = −1.
    void clear();

    // Moves the selected slide (slide 0 when `selected` is invalid) one place
    // up (delta −1) or down (delta +1), exchanging it with its neighbour.
    // Returns its new index, which also becomes CurrentSlide, or −1 when it is
    // already at that end and nothing changes.
    int move(int selected, int delta);

    // The user picked slide `index` (ignored when outside the list).
    void select(int index);

    // Store a new value in the current slide; false (nothing stored) when
    // there is no current slide.
    bool setCurrentEffect(uint32_t effect);
    bool setCurrentDuration(double seconds);
    bool setCurrentTransition(double seconds);

    // Gives every slide, in order, the same effect, duration and transition,
    // reporting (k + 1, count) after each. Does nothing on an empty list.
    void applyToAll(uint32_t effect, double duration, double transition, const ProgressReport& progress = {});

    // Seeds the program's generator from the clock and gives every slide a
    // kind in 1 … 159 (never "None"), reporting (k + 1, count) after each;
    // durations and transition times stay. Does nothing on an empty list.
    void randomEffects(const ProgressReport& progress = {});

private:
    std::vector<Slide> slides_;
};

// Reads a picture file; raises KelvaraError naming the file and the cause.
using SlidePictureLoader = std::function<QImage(const QString& path)>;

// The picture file front door (ImageFile::load).
QImage LoadSlidePicture(const QString& path);
// A slide's picture as a frame of `frame` shows it: when stretched to the
// frame, a large JPEG may come reduced while it is decoded (never below the
// frame's size); when not, cut to the part the frame shows.
QImage LoadSlidePictureForFrame(const QString& path, QSize frame, bool stretch);

struct SlideInsertion {
    int inserted = 0;   // slides added
    int refused = 0;    // files left out because the list was full
};

// Inserts a slide for each of `files`, in order, in front of slide `at` (0
// when −1): each picture is loaded to learn its size and handed to
// `inserted(index, picture)` (the window's thumbnail); files that no longer
// exist are skipped; files beyond the list's capacity are refused. Reports
// (k + 1, files) after each file. A load failure raises after the slides
// inserted before it have been kept.
SlideInsertion InsertSlideFiles(SlideList& list, int at, const QStringList& files, const SlideDefaults& defaults,
                                const SlidePictureLoader& load,
                                const std::function<void(int index, const QImage& picture)>& inserted = {},
                                const ProgressReport& progress = {});

// The GIF project as "Export to AVI" hands it over.
struct GifProjectFrames {
    QSize size;                      // the global canvas, which becomes the frame size
    QRgb background = 0xffffffff;
    QStringList files;               // the frame files, in project order
};

// Replaces the list with one slide per frame whose file exists, in project
// order: the frame's own file, the canvas size and the defaults.
// `inserted(index, picture)` gets the frame drawn at (0, 0), its offset not
// applied, on the background at the canvas size (the thumbnail). Frames
// beyond the list's capacity are refused; missing files are skipped. Reports
// (k + 1, frames) after each frame. A canvas too large to hold, or a frame
// that cannot be read, raises KelvaraError, keeping the slides before it.
SlideInsertion ImportGifFrames(SlideList& list, const GifProjectFrames& gif, const SlideDefaults& defaults,
                               const SlidePictureLoader& load,
                               const std::function<void(int index, const QImage& picture)>& inserted = {},
                               const ProgressReport& progress = {});

// The message for files refused by a full list; `what` names them.
QString SlidesRefusedMessage(int refused, const QString& what = QStringLiteral("chosen files"));
