#pragma once
// The command line's grammar, declared once. Each subcommand is a table of
// its options (name, argument, help text) that the parser itself reads, so
// `--help`, `help SUBCOMMAND`, the man page and the shell completion are all
// rendered from what the parser accepts. A new option is one more row.
#include <QString>
#include <span>

class CommandLine;
class Console;

struct CliOption {
    const char* name;       // "--out-dir"
    const char* argument;   // "DIR"; nullptr for a flag
    const char* help;       // lines separated by '\n'
};

struct CliSubcommand {
    const char* name;                       // "grab"
    const char* synopsis;                   // what follows "kelvara-cli grab "
    const char* description;                // paragraphs separated by "\n\n"
    std::span<const CliOption> options;     // without the common ones
    const char* example;                    // what follows "kelvara-cli "
    int (*run)(const CommandLine& line, Console& console);
    // Extra text after the options (a list of effect names, say); may be null.
    QString (*appendix)() = nullptr;
};

// --quiet and --help: every subcommand has them.
std::span<const CliOption> CommonCliOptions();

// Every subcommand, in the order the usage lists them.
std::span<const CliSubcommand* const> CliSubcommands();
const CliSubcommand* FindCliSubcommand(const QString& name);

// The option of a subcommand (common ones included) by name; null if none.
const CliOption* FindCliOption(const CliSubcommand& command, const QString& name);

inline constexpr const char* kCliExitStatus
    = "0 done, 1 bad input or a failed read or write, 2 usage error";

// "usage: kelvara-cli --help | --version" and one line per subcommand.
QString CliUsage();
// A subcommand's usage, description, every option, exit status and example.
QString CliHelp(const CliSubcommand& command);
// The manual page, in roff.
QString CliManPage();
// A bash completion script for subcommands and their options.
QString CliBashCompletion();
