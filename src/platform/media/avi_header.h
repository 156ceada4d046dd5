#pragma once
// The frame count an AVI file declares for its first video stream.
#include <QByteArray>
#include <QString>
#include <cstdint>

// Length in frames of the first "vids" stream of an AVI file, read from the
// stream header. 0 when the file cannot be read, is not an AVI file or has
// no video stream.
uint32_t AviVideoFrameCount(const QString& path);
// The same from the first bytes of a file (the header list sits at its start).
uint32_t AviVideoFrameCountFromHeader(const QByteArray& data);
