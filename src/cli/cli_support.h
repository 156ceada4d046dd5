#pragma once
// Small helpers shared by the kelvara-cli subcommands.
#include "platform/media/output/dib_frame.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

class QImageReader;

class CommandLine {
public:
    explicit CommandLine(QStringList args) : args_(std::move(args)) {}

    // Removes "--name VALUE" and returns VALUE; nullopt when absent. A missing
    // value raises KelvaraError.
    std::optional<QString> takeOption(const QString& name);
    // Removes "--name" and says whether it was there.
    bool takeFlag(const QString& name);
    // What is left: the positional arguments. An unknown "--option" raises KelvaraError.
    QStringList positionals() const;

private:
    QStringList args_;
};

// Prints one line to stderr.
void printError(const QString& message);
void printProgress(const QString& message);

// Fails with "FILE exists (use --overwrite)" unless overwriting is allowed.
void checkOutputFree(const QString& path, bool overwrite);

// An AVI frame size "WxH", sides 1..65535; anything else raises KelvaraError.
QSize parseAviFrameSize(const QString& text);

// An AVI pixel format by its bits: 1, 4, 8, 24 or 32; else KelvaraError.
AviPixelFormat parseAviBits(const QString& text);

// "--size WxH" with sides 1..9999; raises KelvaraError otherwise.
QSize parseCanvasSize(const QString& text);
// "--background RRGGBB" (a leading '#' allowed); raises KelvaraError otherwise.
QColor parseBackgroundColor(const QString& text);

// Fails with "<path>: file not found" when nothing is there, and with the
// system's reason ("<path>: Permission denied", "<path>: Is a directory")
// when it cannot be read.
void checkReadable(const QString& path);

// The size a reader announces; raises KelvaraError "<path>: <reason>" when it
// cannot tell or the picture is larger than 8192 x 8192 pixels, before any
// pixel is decoded.
QSize pictureSize(QImageReader& reader, const QString& path);
// The picture of an image file, checked as above.
QImage readPicture(const QString& path);
