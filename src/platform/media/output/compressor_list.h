#pragma once
// The installed video compressors: the libavcodec video encoders that have an
// AVI FourCC and write, for a given target (frame size, pixel format, rate,
// quality and container), a stream that FFmpeg decodes frame for frame.
// Probing opens each encoder, compresses two frames, stores them the way the
// file will and decodes them again, so a probe takes milliseconds to a good
// part of a second; a CompressorProbeCache keeps the answers. Call these
// from one thread at a time (libavcodec's log level is changed while probing).
#include "platform/media/output/dib_frame.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

struct AVCodec;   // libavcodec's encoder, opaque outside the media layer

// The list's first entry, which stands for uncompressed DIB frames.
inline const QString NoCompressionEntry = QStringLiteral("No Compression");

struct Compressor {
    uint32_t fourCC = 0;             // lowest byte = first character
    const AVCodec* codec = nullptr;  // the encoder behind it

    // "FOURCC name": the four characters, a space, the encoder's name cut
    // to 16 characters.
    QString entry() const;
    // The encoder's short name ("huffyuv"), which its settings are kept under.
    QString encoderName() const;
    // The encoder's long name ("Huffyuv / HuffYUV"), a settings dialog's title.
    QString title() const;
};

// What a compressor must be able to write.
struct CompressorTarget {
    DibLayout layout;
    int32_t frameTime = 40;      // per frame, in units of 1/timeUnits s
    int32_t timeUnits = 1000;
    uint32_t quality = 5000;     // 0 … 10,000
    QString container = QStringLiteral("avi");   // libavformat's name: "avi", "mp4", "matroska"

    // "100×100 at 16 fps": the whole rate whose rounded frame time this is,
    // else the rate to two decimals.
    QString describe() const;
};

// Whether one encoder writes one target: empty when it does, else why not
// in FFmpeg's words, and the FourCC its stream is stored under.
struct ProbeResult {
    QString refusal;
    uint32_t fourCC = 0;
};

// Probe answers by encoder and target, for a window that lists the
// compressors again whenever the size, rate or quality changes. Not
// thread-safe; its owner calls it from one thread.
class CompressorProbeCache {
public:
    ProbeResult probe(const AVCodec* codec, const CompressorTarget& target);

private:
    std::map<QString, ProbeResult> results_;
};

// A text as a FourCC: its first four characters, blank-padded.
uint32_t FourCCFromText(const QString& code);
// The four characters of a FourCC, lowest byte first.
QString FourCCText(uint32_t fourCC);

// Every compressor that writes `target`, one per FourCC (the first encoder in
// libavcodec's order that writes it), in libavcodec's order. The FourCC is
// the one the encoder stores its stream under at that pixel format (Ut Video
// at 24 bits is "ULRG"). Raw video is not among them: that is "No Compression".
// `cache` may be null.
std::vector<Compressor> AvailableCompressors(const CompressorTarget& target, CompressorProbeCache* cache = nullptr);

// The entries the AVI Creator's codec list shows: "No Compression" first,
// then AvailableCompressors(target) as "FOURCC name".
QStringList CompressorListEntries(const CompressorTarget& target, CompressorProbeCache* cache = nullptr);

// The compressor for `code` (as written, or any other FourCC libavformat
// maps to the same codec, e.g. "XVID" for MPEG-4 part 2) that writes
// `target`; its fourCC is `code` itself. nullopt when there is none.
std::optional<Compressor> LocateCompressor(const QString& code, const CompressorTarget& target,
                                           CompressorProbeCache* cache = nullptr);

// Whether some encoder stores under `code` at some size, rate and container.
bool HasEncoderFor(const QString& code);

// Why no compressor for `code` writes `target` ("MPEG-1/2 does not support
// 1000/63 fps"); empty when one does or `code` is empty.
QString CompressorRefusal(const QString& code, const CompressorTarget& target, CompressorProbeCache* cache = nullptr);
