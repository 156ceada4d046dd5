// The option tables are the command line's grammar: the parser, the help
// texts, the man page and the bash completion all come from them.
#include "cli/cli_options.h"
#include "cli/cli_support.h"
#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Builds the argument list that spells out one option alone: the name, followed by the placeholder
// "value" if the table gives the option an argument. For example, an option with an argument
// yields {name, "value"}, while a flag yields {name}.
QStringList optionArguments(const CliOption& option)
{
    QStringList args{QLatin1String(option.name)};
    if (option.argument)
        args << QStringLiteral("value");
    return args;
}

// Collects pointers to the subcommand's own option table, followed by the common options. This way
// every check below also covers the options every subcommand shares.
std::vector<const CliOption*> allOptions(const CliSubcommand& command)
{
    std::vector<const CliOption*> options;
    for (const CliOption& option : command.options)
        options.push_back(&option);
    for (const CliOption& option : CommonCliOptions())
        options.push_back(&option);
    return options;
}

// exitCode keeps -1 when the program did not finish in time, because cli then returns a
// default-constructed CliRun.
struct CliRun {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs kelvara-cli with its streams apart and without a runtime folder in
// the environment (as in a plain ssh session or a container).
CliRun cli(const QStringList& args)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(environment);
    process.start(test::cliPath(), args);
    // A run that hangs past 60 seconds comes back as exit code -1 with empty streams, so the test
    // fails on the exit code instead of blocking.
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

// Both ways of asking for help must succeed, print the same text on stdout and print nothing on
// stderr. Every option the table lists must then appear in that text and be accepted by the
// parser.
TEST(CliOptions, EveryOptionTheParserTakesIsInBothHelpTexts)
{
    for (const CliSubcommand* command : CliSubcommands()) {
        SCOPED_TRACE(command->name);
        const CliRun help = cli({QLatin1String(command->name), QStringLiteral("--help")});
        const CliRun helpCommand = cli({QStringLiteral("help"), QLatin1String(command->name)});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(helpCommand.exitCode, 0);
        EXPECT_EQ(help.out, helpCommand.out);
        EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
        // Headings that end in a space get the subcommand's name appended. For gif, "usage:
        // kelvara-cli " is looked for as "usage: kelvara-cli gif". The other headings are looked
        // for as written.
        for (const QByteArray heading : {"usage: kelvara-cli ", "Options:", "Exit status: 0 done", "Example:\n  kelvara-cli "})
            EXPECT_TRUE(help.out.contains(heading + (heading.endsWith(' ') ? QByteArray(command->name) : QByteArray())))
                << heading.toStdString();
        for (const CliOption* option : allOptions(*command)) {
            // The label is the option name, plus a space and the table's argument text if the
            // option takes one, the way the help lists it.
            const QByteArray label = optionArguments(*option).first().toUtf8()
                                     + (option->argument ? QByteArray(" ") + option->argument : QByteArray());
            // The two leading spaces and the trailing space require the label to stand as its own
            // entry. A shorter option name found inside a longer one does not count.
            EXPECT_TRUE(help.out.contains("  " + label + ' ')) << label.toStdString() << "\n" << help.out.toStdString();
            // The parser takes the option as the table declares it...
            const CommandLine line(*command, optionArguments(*option));
            if (option->argument)
                EXPECT_EQ(line.takeOption(QLatin1String(option->name)), QStringLiteral("value"));
            else
                EXPECT_TRUE(line.takeFlag(QLatin1String(option->name)));
            // The "value" placeholder must have been taken as the option's argument, not left
            // behind as a positional.
            EXPECT_TRUE(line.positionals().isEmpty());
        }
        // ... and nothing the table does not declare.
        EXPECT_EQ(test::errorOf([&] { CommandLine(*command, {QStringLiteral("--no-such-option")}); }),
                  "unknown option --no-such-option");
    }
}

TEST(CliOptions, ParserKeepsPositionalsAndRefusesMalformedLines)
{
    const CliSubcommand& gif = *FindCliSubcommand(QStringLiteral("gif"));
    // Only the listed option names are options. "-b.png" stays a positional, "--delay" takes
    // "100", and "--out" takes the next word whatever it looks like. That leaves a.png, -b.png and
    // c.png as positionals, in order.
    const CommandLine line(gif, {"a.png", "--delay", "100", "-b.png", "--backward", "c.png", "--out", "--x.gif"});
    EXPECT_EQ(line.positionals(), (QStringList{"a.png", "-b.png", "c.png"}));
    EXPECT_EQ(line.takeOption(QStringLiteral("--delay")), QStringLiteral("100"));
    EXPECT_EQ(line.takeOption(QStringLiteral("--out")), QStringLiteral("--x.gif"));   // a value, whatever it looks like
    EXPECT_EQ(line.takeOption(QStringLiteral("--size")), std::nullopt);
    EXPECT_TRUE(line.takeFlag(QStringLiteral("--backward")));
    EXPECT_FALSE(line.takeFlag(QStringLiteral("--overwrite")));

    // Each malformed line must make the constructor throw UsageError with exactly this message. If
    // construction succeeds instead, ADD_FAILURE reports the case by its expected message.
    const struct {
        QStringList args;
        const char* message;
    } malformed[] = {
        {{"a.png", "--out"}, "--out needs a value"},
        {{"--delay", "1", "--delay", "2"}, "--delay given twice"},
        {{"--bogus"}, "unknown option --bogus"},
    };
    for (const auto& c : malformed) {
        try {
            CommandLine(gif, c.args);
            ADD_FAILURE() << c.message;
        } catch (const UsageError& error) {
            EXPECT_EQ(error.message(), QLatin1String(c.message));
        }
    }
    // Code reading an option its table lacks, or a flag as an option, is a bug.
    EXPECT_THROW(line.takeOption(QStringLiteral("--kind")), std::logic_error);
    EXPECT_THROW(line.takeOption(QStringLiteral("--backward")), std::logic_error);
    EXPECT_THROW(line.takeFlag(QStringLiteral("--delay")), std::logic_error);
}

// Exit status 0 means success and 2 means a usage error. Exit status 1 means a well-formed command
// that failed, as with a GIF that does not exist. The cases with an empty stderr text only check
// the status, since every output contains the empty string.
TEST(CliOptions, ExitStatusSaysWhatWentWrong)
{
    test::ScratchDir dir;
    const struct {
        QStringList args;
        int exitCode;
        const char* stderrText;
    } cases[] = {
        {{"--version"}, 0, ""},
        {{"--help"}, 0, ""},
        {{"help"}, 0, ""},
        {{}, 2, "kelvara-cli: no subcommand given\nusage: kelvara-cli"},
        {{"frobnicate"}, 2, "kelvara-cli: unknown subcommand frobnicate\nusage:"},
        {{"help", "frobnicate"}, 2, "unknown subcommand frobnicate"},
        {{"grab", "movie.avi", "--bogus"}, 2, "kelvara-cli: unknown option --bogus\ntry: kelvara-cli grab --help\n"},
        {{"gif", "--out"}, 2, "kelvara-cli: --out needs a value\n"},
        {{"gif-split", "--out-dir", dir.path()}, 2, "gif-split needs FILE.gif and --out-dir DIR"},
        {{"gif-split", dir.file("none.gif"), "--out-dir", dir.path()}, 1, "none.gif"},
    };
    for (const auto& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.stderrText))
            << c.args.join(' ').toStdString() << "\n" << run.err.toStdString();
    }
}

// Under QProcess, stderr is a pipe, so each step's progress is a full line, for example
// "1/2\n2/2\n" for two steps. The quiet run adds --overwrite because the first run already filled
// the same out folder.
TEST(CliOptions, ProgressIsPlainLinesOffATerminalAndQuietSilencesIt)
{
    test::ScratchDir dir;
    const QString a = dir.file("a.png"), b = dir.file("b.png");
    ASSERT_TRUE(test::patternImage(8, 6, 1).save(a));
    ASSERT_TRUE(test::patternImage(8, 6, 2).save(b));
    const QStringList args{"transition", a, b, "--kind", "1", "--steps", "2", "--out-dir", dir.file("out")};

    const CliRun loud = cli(args);
    ASSERT_EQ(loud.exitCode, 0) << loud.err.toStdString();
    EXPECT_EQ(loud.err, "1/2\n2/2\n");   // nothing but the progress, no warning from the toolkit
    const CliRun quiet = cli(args + QStringList{"--overwrite", "--quiet"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
    EXPECT_EQ(quiet.err, "");
}

TEST(CliOptions, ProgressOnATerminalIsOneLineRewrittenInPlace)
{
    test::ScratchDir dir;
    const QString a = dir.file("a.png"), b = dir.file("b.png");
    ASSERT_TRUE(test::patternImage(8, 6, 1).save(a));
    ASSERT_TRUE(test::patternImage(8, 6, 2).save(b));
    // script(1) runs the tool on a pseudo-terminal and copies what it shows.
    const QString command = QStringLiteral("'%1' transition '%2' '%3' --kind 1 --steps 2 --out-dir '%4' 2>&1")
                                .arg(test::cliPath(), a, b, dir.file("out"));
    // script's -q drops its own banner, -e passes on the child's exit code and -c names the
    // command. /dev/null discards the typescript file. The 2>&1 inside the command sends the
    // progress into what script shows.
    const test::ToolResult shown = test::runTool(QStringLiteral("script"), {"-qec", command, "/dev/null"});
    ASSERT_EQ(shown.exitCode, 0) << shown.output.toStdString();
    // Each step overwrites the last and the line ends once, at the end.
    EXPECT_TRUE(shown.output.endsWith("\r1/2\x1b[K\r2/2\x1b[K\r\n")) << shown.output.toStdString();
}

// The page is rendered with groff's man macros and all warnings on (-ww). The -P options ask the
// terminal output for plain text without bold or underlining, so option names can be searched for
// as written.
TEST(CliOptions, ManPageIsValidRoffNamingEveryOption)
{
    const CliRun page = cli({"--man"});
    ASSERT_EQ(page.exitCode, 0);
    test::ScratchDir dir;
    QFile file(dir.file("kelvara-cli.1"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(page.out);
    file.close();
    const test::ToolResult rendered
        = test::runTool(QStringLiteral("groff"), {"-man", "-Tutf8", "-ww", "-P-c", "-P-b", "-P-u", file.fileName()});
    ASSERT_EQ(rendered.exitCode, 0);
    // groff's own complaints ("troff: <file>:12: warning: ..."), not the page's words.
    EXPECT_FALSE(rendered.output.contains("warning:")) << rendered.output.toStdString();
    // Every option of every subcommand, common ones included, must appear somewhere in the
    // rendered page.
    for (const CliSubcommand* command : CliSubcommands())
        for (const CliOption* option : allOptions(*command))
            EXPECT_TRUE(rendered.output.contains(option->name)) << command->name << " " << option->name;
}

TEST(CliOptions, BashCompletesSubcommandsAndTheirOptions)
{
    const CliRun script = cli({"--bash-completion"});
    ASSERT_EQ(script.exitCode, 0);
    test::ScratchDir dir;
    QFile file(dir.file("kelvara-cli"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script.out);
    file.close();
    // Sources the generated script and sets COMP_WORDS to the given words, split by bash on
    // spaces. COMP_CWORD is set to the last word's index, as if the cursor stood there. It then
    // calls _kelvara_cli and prints COMPREPLY joined by spaces.
    const auto complete = [&](const QString& words) {
        const QString line = QStringLiteral("source '%1'; COMP_WORDS=(%2); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                                            "_kelvara_cli; echo \"${COMPREPLY[*]}\"")
                                 .arg(file.fileName(), words);
        return test::runTool(QStringLiteral("bash"), {"-c", line}).output.trimmed();
    };
    // The prefix "gif-" matches two subcommands, and both come back in one reply.
    EXPECT_EQ(complete("kelvara-cli gif-"), "gif-split gif-transition");
    EXPECT_EQ(complete("kelvara-cli grab movie.avi --ov"), "--overwrite");
    EXPECT_EQ(complete("kelvara-cli avi --no"), "--no-stretch");
    // After "help", completion offers subcommand names, not options.
    EXPECT_EQ(complete("kelvara-cli help spl"), "split-avi");
}
