#pragma once
// Small helpers shared by the kelvara-cli subcommands: the parsed command
// line, the standard-error console, and the value parsers.
#include "platform/error.h"
#include "platform/image/image_file.h"
#include "platform/media/output/dib_frame.h"
#include "platform/output_check.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

struct CliSubcommand;

// A command line that does not say what to do (an unknown option, a missing
// argument or value): exit status 2 and a pointer to --help.
struct UsageError : KelvaraError {
    using KelvaraError::KelvaraError;
};

// One subcommand's arguments, parsed against its option table. The parser
// raises UsageError for an option the table does not have, one given twice,
// or one without its value; asking for an option the table does not declare
// is a programming error (std::logic_error), so the table and the code that
// reads it cannot drift apart.
class CommandLine {
public:
    CommandLine(const CliSubcommand& command, const QStringList& args);

    // The value of "--name VALUE"; nullopt when absent.
    std::optional<QString> takeOption(const QString& name) const;
    // Whether the flag "--name" was given.
    bool takeFlag(const QString& name) const;
    // The arguments that are not options, in order.
    QStringList positionals() const { return positionals_; }

private:
    void checkDeclared(const QString& name, bool withArgument) const;

    const CliSubcommand& command_;
    std::map<QString, QString> given_;   // flags map to an empty value
    QStringList positionals_;
};

// Standard error for one run: progress either as plain lines, as one line
// rewritten in place (when standard error is a terminal), or not at all
// (--quiet); error lines always.
class Console {
public:
    enum class Progress { Lines, UpdatingLine, Silent };

    explicit Console(Progress style) : style_(style) {}
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Lines for a pipe or a file, one updating line for a terminal.
    static Progress styleFor(bool quiet);

    void progress(const QString& message);
    // "kelvara-cli: MESSAGE" on a line of its own.
    void error(const QString& message);
    // "kelvara-cli: warning: MESSAGE" on a line of its own, even with --quiet.
    void warning(const QString& message);

private:
    void endProgressLine();

    Progress style_;
    bool lineOpen_ = false;
};

// Fails with "FILE exists (use --overwrite)" unless overwriting is allowed,
// and, with or without --overwrite, when FILE is one of the run's inputs
// (`inputs`: "FILE: the same file as the input IN") or exists and is not a
// regular file ("FILE: not a regular file"). Checked for every output
// before anything is written.
void checkOutputFree(const QString& path, bool overwrite, const OutputCheck& inputs);

// The folder a run writes into. Made with any missing parents when the run
// starts; a folder that cannot be made raises KelvaraError with the system's
// cause: "<dir>: Permission denied", "<dir>: Not a directory" (a file stands
// in the way), "<dir>: No space left on device". The folders it made that
// are still empty when it goes (every input failed) are removed again, so a
// run that wrote nothing leaves nothing behind.
class OutputFolder {
public:
    explicit OutputFolder(const QString& dir);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

private:
    void removeEmptyMade() const;

    QStringList made_;   // outermost first
};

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

// The size of the picture in an image file, from its header where the format
// allows: checked as above, and against the picture budget (ImageLimits).
QSize readPictureSize(const QString& path);
// The picture of an image file, checked as above, as much of it as `use` says
// the job needs (ImageFile::load).
QImage readPicture(const QString& path, const ImageFile::PictureUse& use = {});
