/*
 * Runs one subcommand from its argument list and turns every outcome into an exit status. --help
 * prints help and returns 0. A parse failure or a UsageError returns 2 with a hint to use --help.
 * KelvaraError and other std::exception failures return 1 after one error line. Also holds the
 * process-wide setup calls: routing Qt and FFmpeg log messages, and fixing the language of system
 * messages.
 */
#include "cli/cli_run.h"

#include "cli/cli_options.h"
#include "cli/cli_support.h"
#include "platform/error.h"
#include "platform/media/ffmpeg_log.h"

#include <QtGlobal>
#include <clocale>
#include <exception>
#include <optional>

namespace {

void quietMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The message is matched by its prefix, and only this one kind is dropped; every other Qt
    // message still reaches standard error.
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int usageError(const CliSubcommand& command, const QString& message)
{
    // A silent Console never has a progress line open, so only the error line is printed.
    Console(Console::Progress::Silent).error(message);
    std::fprintf(stderr, "try: kelvara-cli %s --help\n", command.name);
    return kCliExitUsage;
}

} // namespace

void PrintCliText(FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

void QuietCliMessages()
{
    qInstallMessageHandler(quietMessageHandler);
    ffmpeg::RouteLibraryLog();
}

void UseEnglishSystemMessages() { std::setlocale(LC_MESSAGES, "C"); }

int RunCliSubcommand(const CliSubcommand& command, const QStringList& args)
{
    // --help is looked for anywhere before parsing, so it wins even over a line that would not
    // parse, or when it follows an option as that option's value.
    if (args.contains(QLatin1String("--help"))) {
        PrintCliText(stdout, CliHelp(command));
        return 0;
    }
    // Held in an optional because the constructor may throw, and the parse error must be turned
    // into exit status 2 here.
    std::optional<CommandLine> line;
    try {
        line.emplace(command, args);
    } catch (const UsageError& error) {
        return usageError(command, error.message());
    }
    Console console(Console::styleFor(line->takeFlag(QStringLiteral("--quiet"))));
    try {
        return command.run(*line, console);
    } catch (const UsageError& error) {
        console.error(error.message());
        std::fprintf(stderr, "try: kelvara-cli %s --help\n", command.name);
        return kCliExitUsage;
    } catch (const KelvaraError& error) {
        console.error(error.message());
    } catch (const std::exception& error) {
        console.error(QString::fromUtf8(error.what()));
    }
    // Reached only after one of the two later handlers; the run's own return value is passed
    // through unchanged.
    return kCliExitFailure;
}
