#pragma once
// The installed video compressors: the libavcodec video encoders that have an
// AVI FourCC and open at a given frame size and pixel format. Probing opens
// encoders, so these calls take milliseconds each; call them from one thread
// at a time (libavcodec's log level is changed while probing).
#include "platform/media/output/dib_frame.h"

#include <QString>
#include <QStringList>
#include <cstdint>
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

// A text as a FourCC: its first four characters, blank-padded.
uint32_t FourCCFromText(const QString& code);
// The four characters of a FourCC, lowest byte first.
QString FourCCText(uint32_t fourCC);

// Every compressor that opens for `layout` (size and bits per pixel), one per
// FourCC (the first encoder in libavcodec's order that opens), in libavcodec's
// order. Raw video is not among them: that is "No Compression".
std::vector<Compressor> AvailableCompressors(const DibLayout& layout);

// The entries the AVI Creator's codec list shows: "No Compression" first,
// then AvailableCompressors(layout) as "FOURCC name".
QStringList CompressorListEntries(const DibLayout& layout);

// The compressor for `code` (as written, or any other FourCC libavformat
// maps to the same codec, e.g. "XVID" for MPEG-4 part 2) that opens for
// `layout`; its fourCC is `code` itself. nullopt when there is none.
std::optional<Compressor> LocateCompressor(const QString& code, const DibLayout& layout);
