// The parsed command line and the standard-error console, apart from the
// value parsers so that a program running only split-avi needs no GUI library.
#include "cli/cli_options.h"
#include "cli/cli_support.h"
#include "platform/error.h"

#include <QFileInfo>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

// One pass over the arguments. Anything not starting with "--" is a positional, kept in order, so
// "-" or "-x" are positionals too. An option that takes a value consumes the next argument
// whatever it looks like: "--out --size" makes "--size" the value of --out. Common options such as
// --quiet are found here as well, because FindCliOption includes them.
CommandLine::CommandLine(const CliSubcommand& command, const QStringList& args) : command_(command)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (!arg.startsWith(QStringLiteral("--"))) {
            positionals_.append(arg);
            continue;
        }
        const CliOption* option = FindCliOption(command, arg);
        if (!option)
            throw UsageError(QStringLiteral("unknown option ") + arg);
        // The map key is the option as typed, so a second occurrence is caught even when the first
        // had a different value.
        if (given_.count(arg))
            throw UsageError(arg + QStringLiteral(" given twice"));
        if (option->argument && i + 1 >= args.size())
            throw UsageError(arg + QStringLiteral(" needs a value"));
        // A flag is stored with an empty value; takeFlag only tests whether the key is present.
        given_[arg] = option->argument ? args.at(++i) : QString();
    }
}

void CommandLine::checkDeclared(const QString& name, bool withArgument) const
{
    const CliOption* option = FindCliOption(command_, name);
    // Fails when the name is not in the table or has the wrong kind. For example,
    // takeFlag("--out") on a table where --out takes FILE throws, because the argument is non-null
    // while withArgument is false.
    if (!option || (option->argument != nullptr) != withArgument)
        throw std::logic_error(QStringLiteral("%1 does not declare %2 as %3")
                                   .arg(QLatin1String(command_.name), name,
                                        withArgument ? QStringLiteral("an option") : QStringLiteral("a flag"))
                                   .toStdString());
}

std::optional<QString> CommandLine::takeOption(const QString& name) const
{
    checkDeclared(name, true);
    const auto found = given_.find(name);
    // Absent means not given; a given option always has a value, which may be an empty string.
    return found == given_.end() ? std::nullopt : std::optional<QString>(found->second);
}

bool CommandLine::takeFlag(const QString& name) const
{
    checkDeclared(name, false);
    return given_.count(name) > 0;
}

Console::~Console()
{
    endProgressLine();
}

Console::Progress Console::styleFor(bool quiet)
{
    // --quiet wins over the terminal test, so a quiet run on a terminal still prints no progress.
    if (quiet)
        return Progress::Silent;
    return isatty(fileno(stderr)) ? Progress::UpdatingLine : Progress::Lines;
}

void Console::progress(const QString& message)
{
    switch (style_) {
    case Progress::Silent:
        return;
    case Progress::Lines:
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    // Nothing ends this line with a newline, so lineOpen_ records that error, warning or the
    // destructor must end it before printing.
    case Progress::UpdatingLine:
        // Back to the start of the line, the new text, then clear what a
        // longer earlier text left to its right.
        std::fprintf(stderr, "\r%s\x1b[K", qPrintable(message));
        std::fflush(stderr);
        lineOpen_ = true;
        return;
    }
}

void Console::error(const QString& message)
{
    endProgressLine();
    std::fprintf(stderr, "kelvara-cli: %s\n", qPrintable(message));
}

void Console::warning(const QString& message)
{
    endProgressLine();
    std::fprintf(stderr, "kelvara-cli: warning: %s\n", qPrintable(message));
}

void Console::endProgressLine()
{
    // Only the UpdatingLine style sets lineOpen_, so in Lines or Silent style this prints nothing.
    if (lineOpen_)
        std::fputc('\n', stderr);
    lineOpen_ = false;
}

void checkOutputFree(const QString& path, bool overwrite, const OutputCheck& inputs)
{
    // The input check runs before the overwrite test, so it applies whether or not overwrite is
    // set.
    inputs.require(path);
    if (!overwrite && QFileInfo::exists(path))
        throw KelvaraError(path + QStringLiteral(" exists (use --overwrite)"));
}
