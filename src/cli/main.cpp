// kelvara-cli: the headless batch front end over the program's core.
// This program runs every subcommand; kelvara-cli itself runs the light ones
// and hands the rest to this one.
#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "cli/cli_support.h"
#include "platform/frame_memory.h"
#include "platform/image/image_limits.h"
#include "platform/temporary_files.h"

#include <QGuiApplication>
#include <cstdio>

namespace {

int usageError(const QString& message)
{
    Console(Console::Progress::Silent).error(message);
    PrintCliText(stderr, CliUsage());
    return kCliExitUsage;
}

int run(QStringList args)
{
    if (args.isEmpty())
        return usageError(QStringLiteral("no subcommand given"));
    const QString first = args.takeFirst();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")
        || (first == QLatin1String("help") && args.isEmpty())) {
        PrintCliText(stdout, CliUsage());
        return 0;
    }
    if (first == QLatin1String("--version")) {
        std::printf("kelvara-cli 7.7\n");
        return 0;
    }
    // The build renders the manual page and the shell completion with these.
    if (first == QLatin1String("--man")) {
        PrintCliText(stdout, CliManPage());
        return 0;
    }
    if (first == QLatin1String("--bash-completion")) {
        PrintCliText(stdout, CliBashCompletion());
        return 0;
    }
    if (first == QLatin1String("help")) {
        const CliSubcommand* command = FindCliSubcommand(args.first());
        if (!command)
            return usageError(QStringLiteral("unknown subcommand ") + args.first());
        PrintCliText(stdout, CliHelp(*command));
        return 0;
    }
    const CliSubcommand* command = FindCliSubcommand(first);
    if (!command)
        return usageError(QStringLiteral("unknown subcommand ") + first);
    return RunCliSubcommand(*command, args);
}

} // namespace

int main(int argc, char** argv)
{
    // Ctrl-C, a closed terminal or a kill leaves no temporary behind, and
    // the next run clears what a run killed outright left.
    InstallTemporaryRemovalOnSignals();
    RemoveStaleTemporaries();
    KeepFrameBuffersInHeap();
    QuietCliMessages();
    // Pictures are drawn with QPainter, which needs a GUI application even
    // without a display; the offscreen platform keeps the tool headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("kelvara-cli"));
    QGuiApplication::setApplicationVersion(QStringLiteral("7.7"));
    UseEnglishSystemMessages();
    ImageLimits::applyToQtReaders();

    QStringList args = QGuiApplication::arguments();
    args.removeFirst();
    return run(args);
}
