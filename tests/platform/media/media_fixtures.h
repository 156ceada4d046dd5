#pragma once
// Short clips whose every frame tells its own index, made with the ffmpeg tool
// at test time. The top half of each frame is grey level 16 + 14 * (n mod 15),
// the bottom half 16 + 14 * (n div 15), so lossy codecs keep the index
// readable. 25 frames per second, a key frame every 100 frames, B-frames where
// the codec has them, and a sine sound track.
#include "test_support.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace fixtures {

constexpr int kFramesPerSecond = 25;
constexpr int kClipFrames = 200;
constexpr int64_t kFrameTime = 10'000'000 / kFramesPerSecond; // media time of one frame

struct ClipKind {
    const char* fileName;
    QStringList codecArguments; // video and audio codec, container options
};

inline const std::vector<ClipKind>& clipKinds()
{
    static const std::vector<ClipKind> kinds{
        {"mpeg4.avi", {"-c:v", "mpeg4", "-sc_threshold", "1000000000", "-q:v", "3", "-g", "100", "-bf", "2", "-c:a", "pcm_s16le"}},
        {"mpeg2.mpg", {"-c:v", "mpeg2video", "-sc_threshold", "1000000000", "-q:v", "3", "-g", "100", "-bf", "2", "-c:a", "mp2", "-f", "vob"}},
        {"mpeg1.dat", {"-c:v", "mpeg1video", "-sc_threshold", "1000000000", "-q:v", "3", "-g", "100", "-bf", "2", "-c:a", "mp2", "-f", "mpeg"}},
        {"wmv2.wmv", {"-c:v", "wmv2", "-sc_threshold", "1000000000", "-q:v", "3", "-g", "100", "-c:a", "wmav2"}},
        {"h264.mov", {"-c:v", "libx264", "-crf", "16", "-g", "100", "-keyint_min", "100", "-sc_threshold", "0",
                      
                      "-bf", "3", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
    };
    return kinds;
}

inline QString indexedVideoFilter(int width, int height, const QString& rate = QString::number(kFramesPerSecond))
{
    return QStringLiteral("nullsrc=s=%1x%2:r=%3,geq=lum='if(lt(Y\\,H/2)\\,16+14*mod(N\\,15)\\,16+14*floor(N/15))'"
                          ":cb=128:cr=128,format=yuv420p")
        .arg(width)
        .arg(height)
        .arg(rate);
}

// Makes `name` of kind `kind` in `dir` with `frames` frames; returns its path
// (empty after a failed ffmpeg run, which also fails the test).
inline QString makeIndexedClip(const QString& path, const ClipKind& kind, int frames = kClipFrames,
                               bool withAudio = true)
{
    QStringList arguments{"-f", "lavfi", "-i", indexedVideoFilter(96, 64)};
    if (withAudio)
        arguments << QStringList{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"};
    arguments << QStringList{"-frames:v", QString::number(frames)};
    if (withAudio)
        arguments << QStringList{"-t", QString::number(double(frames) / kFramesPerSecond)};
    arguments << kind.codecArguments << path;
    return test::runFfmpeg(arguments) ? path : QString();
}

// A silent indexed clip at another frame rate ("30000/1001"), its first frame
// at `startSeconds` on the container's clock where the container keeps one.
inline QString makeIndexedClipAt(const QString& path, const ClipKind& kind, int frames, const QString& rate,
                                 const QString& startSeconds = QStringLiteral("0"))
{
    QStringList arguments{"-f", "lavfi", "-i", indexedVideoFilter(96, 64, rate), "-frames:v", QString::number(frames)};
    for (int i = 0; i < kind.codecArguments.size(); ++i) {
        if (kind.codecArguments[i] == QLatin1String("-c:a"))
            ++i; // no sound
        else
            arguments << kind.codecArguments[i];
    }
    arguments << QStringList{"-an", "-output_ts_offset", startSeconds, path};
    return test::runFfmpeg(arguments) ? path : QString();
}

// An MJPEG AVI as cameras record them, optionally cut short in the middle of
// a picture (a recording that was never finished).
inline QString makeMjpegClip(const QString& path, const char* pixelFormat, bool cutShort)
{
    if (!test::runFfmpeg({"-f", "lavfi", "-i", indexedVideoFilter(96, 64), "-frames:v", "10", "-c:v",
                          "mjpeg", "-pix_fmt", pixelFormat, path}))
        return {};
    if (!cutShort)
        return path;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return {};
    const qint64 pictures = file.readAll().indexOf("movi");   // the header stays whole
    if (pictures < 0 || !file.resize(pictures + (file.size() - pictures) * 6 / 10))
        return {};
    return path;
}

inline int greyLevel(const QImage& picture, int top, int bottom)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    int64_t sum = 0;
    int count = 0;
    for (int y = top + (bottom - top) / 4; y < bottom - (bottom - top) / 4; ++y) {
        const uchar* row = rgb.constScanLine(y);
        for (int x = rgb.width() / 4; x < rgb.width() * 3 / 4; ++x, ++count)
            sum += row[3 * x + 1];
    }
    return count ? int(sum / count) : -1;
}

// The frame index a picture of an indexed clip shows, -1 when unreadable.
inline int frameIndexOf(const QImage& picture)
{
    if (picture.isNull())
        return -1;
    // Full-range RGB of a limited-range grey level 16 + 14 k is about 16.3 k.
    auto level = [](int value) { return int(std::lround(value * 219.0 / 255.0 / 14.0)); };
    const int low = level(greyLevel(picture, 0, picture.height() / 2));
    const int high = level(greyLevel(picture, picture.height() / 2, picture.height()));
    return high * 15 + low;
}

// What the ffmpeg tool makes of the file's first frame as 24-bit RGB of
// `size` (it turns by the display matrix; `filter` may scale), read back
// through `rawPath`. Null when it fails or gives another size.
inline QImage ffmpegFirstPicture(const QString& path, const QString& rawPath, QSize size, const QString& filter = {})
{
    QStringList arguments{"-i", path, "-frames:v", "1"};
    if (!filter.isEmpty())
        arguments << "-vf" << filter;
    arguments << QStringList{"-f", "rawvideo", "-pix_fmt", "rgb24", rawPath};
    if (!test::runFfmpeg(arguments))
        return {};
    QFile raw(rawPath);
    if (!raw.open(QIODevice::ReadOnly) || raw.size() != qint64(size.width()) * size.height() * 3)
        return {};
    const QByteArray bytes = raw.readAll();
    return QImage(reinterpret_cast<const uchar*>(bytes.constData()), size.width(), size.height(),
                  size.width() * 3, QImage::Format_RGB888)
        .copy();
}

// The largest difference of any channel of any pixel of two pictures of one size.
inline int farthestApart(const QImage& a, const QImage& b)
{
    int farthest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            farthest = std::max({farthest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q))});
        }
    return farthest;
}

} // namespace fixtures
