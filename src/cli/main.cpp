// kelvara-cli: the headless batch front end over the program's core.
#include "cli/cli_options.h"
#include "cli/cli_support.h"
#include "platform/error.h"
#include "platform/frame_memory.h"

#include <QGuiApplication>
#include <cstdio>
#include <exception>
#include <optional>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void print(FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

// The command line needs no display, so Qt's complaint about a missing
// runtime folder (which only a display session sets up) is noise here.
void quietMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int usageError(const CliSubcommand& command, const QString& message)
{
    Console(Console::Progress::Silent).error(message);
    std::fprintf(stderr, "try: kelvara-cli %s --help\n", command.name);
    return kExitUsage;
}

int runSubcommand(const CliSubcommand& command, const QStringList& args)
{
    if (args.contains(QLatin1String("--help"))) {
        print(stdout, CliHelp(command));
        return 0;
    }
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
        return kExitUsage;
    } catch (const KelvaraError& error) {
        console.error(error.message());
    } catch (const std::exception& error) {
        console.error(QString::fromUtf8(error.what()));
    }
    return kExitFailure;
}

int usageError(const QString& message)
{
    Console(Console::Progress::Silent).error(message);
    print(stderr, CliUsage());
    return kExitUsage;
}

int run(QStringList args)
{
    if (args.isEmpty())
        return usageError(QStringLiteral("no subcommand given"));
    const QString first = args.takeFirst();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")
        || (first == QLatin1String("help") && args.isEmpty())) {
        print(stdout, CliUsage());
        return 0;
    }
    if (first == QLatin1String("--version")) {
        std::printf("kelvara-cli 7.7\n");
        return 0;
    }
    // The build renders the manual page and the shell completion with these.
    if (first == QLatin1String("--man")) {
        print(stdout, CliManPage());
        return 0;
    }
    if (first == QLatin1String("--bash-completion")) {
        print(stdout, CliBashCompletion());
        return 0;
    }
    if (first == QLatin1String("help")) {
        const CliSubcommand* command = FindCliSubcommand(args.first());
        if (!command)
            return usageError(QStringLiteral("unknown subcommand ") + args.first());
        print(stdout, CliHelp(*command));
        return 0;
    }
    const CliSubcommand* command = FindCliSubcommand(first);
    if (!command)
        return usageError(QStringLiteral("unknown subcommand ") + first);
    return runSubcommand(*command, args);
}

} // namespace

int main(int argc, char** argv)
{
    KeepFrameBuffersInHeap();
    qInstallMessageHandler(quietMessageHandler);
    // Pictures are drawn with QPainter, which needs a GUI application even
    // without a display; the offscreen platform keeps the tool headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("kelvara-cli"));
    QGuiApplication::setApplicationVersion(QStringLiteral("7.7"));

    QStringList args = QGuiApplication::arguments();
    args.removeFirst();
    return run(args);
}
