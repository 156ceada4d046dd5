/*
 * Holds the AVI Creator's slide list and its edits, the caption and time texts shown for a slide,
 * and the bulk fills from files or a GIF project. SlideList keeps the slides in a vector and
 * tracks CurrentSlide, which insert leaves alone, remove and move reset, and the setters check
 * before writing. InsertSlideFiles and ImportGifFrames call the given loader for each existing
 * file, add a slide, pass the picture to the optional callback and report progress per file. Both
 * stop at MaxSlides and count whatever is left as refused.
 */
#include "avi/slide_list.h"

#include "platform/image/image_file.h"
#include "platform/image/image_limits.h"
#include "platform/random.h"
#include "transitions/transition_kinds.h"

#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <algorithm>

// Format 'g' with precision 15 drops trailing zeros (1.50 gives "1.5"); QString::number always
// writes '.', so it is swapped for the given separator, e.g. "," gives "1,5".
QString SlideTimeText(double seconds, const QString& decimalPoint)
{
    QString text = QString::number(seconds, 'g', 15);
    text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

QString SlideCaption(const Slide& slide, const QString& decimalPoint)
{
    // The effect fills %1 first; both times then go in a single arg() call, so a '%' inside the
    // first time text cannot be taken as a marker for the second.
    return QStringLiteral("Effect: %1;  Duration: %2 sec;  Transition: %3 sec")
        .arg(slide.SlideEffect)
        .arg(SlideTimeText(slide.SlideDuration, decimalPoint), SlideTimeText(slide.SlideTransition, decimalPoint));
}

QString SlideCaption(const Slide& slide) { return SlideCaption(slide, QLocale().decimalPoint()); }

bool SlideList::insert(int index, const Slide& slide)
{
    if (isFull())
        return false;
    // Example: index −1 becomes 0; index 7 on a 3-slide list becomes 3, an append. CurrentSlide is
    // not adjusted, so it may now name a different slide.
    slides_.insert(slides_.begin() + std::clamp(index, 0, count()), slide);
    return true;
}

void SlideList::remove(int selected)
{
    if (isEmpty())
        return;
    // Example: with 3 slides and selected 2, slide 2 goes and CurrentSlide = min(2, 1) = 1; with
    // selected 9, slide 0 goes and CurrentSlide = 0.
    const int r = selected >= 0 && selected < count() ? selected : 0;
    slides_.erase(slides_.begin() + r);
    CurrentSlide = isEmpty() ? -1 : std::min(r, count() - 1);
}

void SlideList::clear()
{
    slides_.clear();
    CurrentSlide = -1;
}

int SlideList::move(int selected, int delta)
{
    const int s = selected >= 0 && selected < count() ? selected : 0;
    const int target = s + delta;
    // On an empty list s falls back to 0, but the isEmpty test returns −1 before any slide is
    // touched. Example: selected 0 with delta −1 gives target −1, so −1 is returned.
    if (isEmpty() || target < 0 || target >= count())
        return -1;
    std::swap(slides_[size_t(s)], slides_[size_t(target)]);
    CurrentSlide = target;
    return target;
}

void SlideList::select(int index)
{
    if (index >= 0 && index < count())
        CurrentSlide = index;
}

bool SlideList::setCurrentEffect(uint32_t effect)
{
    // hasCurrent also rejects a CurrentSlide left beyond the list, so the index below is in range.
    if (!hasCurrent())
        return false;
    slides_[size_t(CurrentSlide)].SlideEffect = effect;
    return true;
}

bool SlideList::setCurrentDuration(double seconds)
{
    if (!hasCurrent())
        return false;
    slides_[size_t(CurrentSlide)].SlideDuration = seconds;
    return true;
}

bool SlideList::setCurrentTransition(double seconds)
{
    if (!hasCurrent())
        return false;
    slides_[size_t(CurrentSlide)].SlideTransition = seconds;
    return true;
}

void SlideList::applyToAll(uint32_t effect, double duration, double transition, const ProgressReport& progress)
{
    for (int k = 0; k < count(); ++k) {
        // Progress is reported before the slide is changed, so the report (count, count) comes
        // just before the last write.
        ReportProgress(progress, k + 1, count());
        Slide& slide = slides_[size_t(k)];
        slide.SlideEffect = effect;
        slide.SlideDuration = duration;
        slide.SlideTransition = transition;
    }
}

void SlideList::randomEffects(const ProgressReport& progress)
{
    if (isEmpty())
        return;
    // The early return means an empty list never reseeds the generator.
    Randomize();
    for (int k = 0; k < count(); ++k) {
        ReportProgress(progress, k + 1, count());
        slides_[size_t(k)].SlideEffect = uint32_t(1 + Random(TransitionKindCount - 1));
    }
}

QImage LoadSlidePicture(const QString& path) { return ImageFile::load(path); }

QImage LoadSlidePictureForFrame(const QString& path, QSize frame, bool stretch)
{
    // The conditional picks which member of `use` receives the frame size: resampledTo when
    // stretching, topLeft otherwise. The other member keeps its default.
    ImageFile::PictureUse use;
    (stretch ? use.resampledTo : use.topLeft) = frame;
    return ImageFile::load(path, use);
}

SlideInsertion InsertSlideFiles(SlideList& list, int at, const QStringList& files, const SlideDefaults& defaults,
                                const SlidePictureLoader& load,
                                const std::function<void(int index, const QImage& picture)>& inserted,
                                const ProgressReport& progress)
{
    SlideInsertion result;
    // The position is clamped once and then advanced after each insertion, so the files keep their
    // order. Example: at 1 with files A and B puts A at 1 and B at 2.
    int index = std::clamp(at, 0, list.count());
    for (int k = 0; k < files.size(); ++k) {
        const QString& file = files.at(k);
        // Capacity is tested before existence, so once the list is full every remaining file
        // counts as refused, missing ones included. Example: 1000 slides and 3 files give 1
        // inserted and 2 refused.
        if (list.isFull()) {
            result.refused = int(files.size()) - k;
            break;
        }
        // A missing file is counted neither as inserted nor as refused, but its progress step is
        // still reported.
        if (QFileInfo::exists(file)) {
            const QImage picture = load(file);
            // The stored size is that of the picture the loader returned.
            list.insert(index, {file, picture.width(), picture.height(), defaults.effect, defaults.duration,
                                defaults.transition});
            if (inserted)
                inserted(index, picture);
            ++index;
            ++result.inserted;
        }
        ReportProgress(progress, k + 1, files.size());
    }
    return result;
}

SlideInsertion ImportGifFrames(SlideList& list, const GifProjectFrames& gif, const SlideDefaults& defaults,
                               const SlidePictureLoader& load,
                               const std::function<void(int index, const QImage& picture)>& inserted,
                               const ProgressReport& progress)
{
    // The list is emptied before the canvas check, so a canvas that is too large leaves the list
    // empty.
    list.clear();
    ImageLimits::checkWork(gif.size.width(), gif.size.height(), QStringLiteral("Export to AVI"));
    // One canvas serves every frame. A callback that keeps a QImage copy keeps that frame's
    // picture, since QImage is implicitly shared and the next fill detaches the canvas.
    QImage canvas(gif.size, QImage::Format_RGB32);
    SlideInsertion result;
    const int frames = int(gif.files.size());
    for (int k = 0; k < frames; ++k) {
        const QString& file = gif.files.at(k);
        if (list.isFull()) {
            result.refused = frames - k;
            break;
        }
        if (QFileInfo::exists(file)) {
            const QImage frame = load(file);
            // ORing in 0xff000000 forces full alpha, as Format_RGB32 expects. Refilling for each
            // frame keeps the previous frame from showing through transparent pixels.
            canvas.fill(gif.background | 0xff000000u);
            // The temporary QPainter ends at the semicolon, so painting is finished before the
            // callback reads the canvas.
            QPainter(&canvas).drawImage(QPoint(0, 0), frame);
            const int index = list.count();
            // Every slide gets the canvas size, whatever size its own frame file has.
            list.insert(index, {file, gif.size.width(), gif.size.height(), defaults.effect, defaults.duration,
                                defaults.transition});
            if (inserted)
                inserted(index, canvas);
            ++result.inserted;
        }
        ReportProgress(progress, k + 1, frames);
    }
    return result;
}

QString SlidesRefusedMessage(int refused, const QString& what)
{
    // %1 is MaxSlides (1001), %2 the refused count and %3 the caller's wording.
    return QStringLiteral("The list holds at most %1 images: %2 of the %3 were not added.")
        .arg(MaxSlides)
        .arg(refused)
        .arg(what);
}
