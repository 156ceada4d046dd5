#pragma once
// DvdSource: one DVD (a VIDEO_TS folder, a file in it, or an .iso image of
// the disc) played through libdvdnav's navigator. The navigator's blocks go
// to libavformat's MPEG program-stream demuxer; MPEG-2 video and the
// subpicture stream are decoded with libavcodec, and the menu's subpicture
// with its highlighted button is drawn over the picture. Driven from one
// thread at a time; not thread-safe.
//
// Pictures come at the disc's display size with square pixels: a 4:3 PAL
// picture is 768 x 576, a 16:9 one 1024 x 576 (NTSC 640 x 480 / 854 x 480).
// Menu coordinates are the stored picture's own (720 x 576 or 720 x 480).
//
// Every failure is a KelvaraError "<path>: <reason>".
#include "platform/media/audio_format.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

// Navigator calls without a picture before a disc counts as unplayable (a
// menu that jumps to itself, a disc of nothing but navigation).
constexpr int64_t kMaxDvdCallsWithoutPicture = 200'000;

// Whether `path` names a disc image: an .iso file (any case).
bool IsDvdImage(const QString& path);

// The display size of a picture `nativeHeight` rows high: 4:3, or 16:9 when `wide`.
QSize DvdDisplaySize(int nativeHeight, bool wide);

// Where a disc's sound goes: interleaved 16-bit PCM of format(), each
// chunk with the media time (on the pictures' timeline, see position()) of
// its first sample, and word of a jump after which what was sent before is
// stale. Called on the thread that drives the source.
class DvdAudioSink {
public:
    virtual ~DvdAudioSink() = default;
    virtual AudioFormat format() const = 0;
    virtual void push(const QByteArray& pcm, int64_t position) = 0;
    // What follows starts at `position`; drop whatever was sent before.
    virtual void flush(int64_t position) = 0;
};

class DvdSource {
public:
    // Opens the disc and starts its first-play program (usually the start-up
    // menu). Throws when no disc is there (or the image is truncated), its
    // information files are damaged (see dvd_ifo_check.h), its
    // start-up menus only jump to one another, or the navigator refuses it.
    explicit DvdSource(const QString& path);
    ~DvdSource();
    DvdSource(const DvdSource&) = delete;
    DvdSource& operator=(const DvdSource&) = delete;

    enum class Step {
        Picture, // a new picture is current
        Still,   // the current picture is to be held (stillSeconds())
        End,     // the disc stopped
    };
    // Runs the navigator until one of the above. Throws when the disc gives
    // no picture within the bound, is encrypted, or a read fails.
    Step advance();
    // A still's length in seconds, -1 for one held until the user acts.
    int stillSeconds() const;
    // Ends a still; the next advance() goes on past it.
    void skipStill();

    // The current picture with the subpicture and highlight drawn over it,
    // at the display size (null before the first picture).
    QImage picture() const;
    QSize nativeSize() const;
    QSize displaySize() const;

    // Menus: the highlighted button (1..36, 0 none). The actions answer
    // whether the navigator took them; activate() throws, leaving the menu
    // as it is, for a button that leads only into menus that jump to one
    // another (the navigator would never come back from them).
    int highlightedButton() const;
    bool selectAt(QPoint nativePoint);
    bool activate();
    enum class Direction { Up, Down, Left, Right };
    bool moveSelection(Direction direction);

    // Titles: count, length in media time, and playing one from its start
    // to its end (advance() then answers End).
    int titleCount() const;
    int64_t titleDuration(int title) const;
    void playTitle(int title);
    // Media time of the current picture from the start of the title played
    // with playTitle(), and the length of one frame as a fraction of a second.
    int64_t position() const;
    int frameRateNum() const;
    int frameRateDen() const;
    // Whether the current picture's presentation interval holds `target`.
    bool holds(int64_t target) const;
    // Skipping forward quickly: until cleared (nullopt), groups of pictures
    // that cannot hold `target` are decoded only at their key frames.
    void skipTowards(std::optional<int64_t> target);

    // Sound: the navigator's chosen audio stream is decoded and handed to
    // `sink` (not owned; nullptr: sound is not decoded). Jumps in the disc
    // (a still, a menu's button, a title played, a break in the stream's
    // clock) flush it.
    void setAudioSink(DvdAudioSink* sink);
    // Whether sound was decoded since the last flush.
    bool hasSound() const;

    const QString& path() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
