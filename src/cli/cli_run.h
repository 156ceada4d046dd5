#pragma once
// What both kelvara-cli programs share: running one subcommand with its
// --help, usage errors and failures reported the same way, and printing.
#include <QString>
#include <QStringList>
#include <cstdio>

struct CliSubcommand;

inline constexpr int kCliExitFailure = 1;
inline constexpr int kCliExitUsage = 2;

void PrintCliText(FILE* stream, const QString& text);

// Installs a message handler that drops Qt's complaint about a missing
// runtime folder, which only a display session sets up, and keeps FFmpeg's
// own log lines off the terminal unless the environment asks for them.
void QuietCliMessages();

// The program's own words are English, and so are the system's causes at
// the end of its messages ("<path>: Permission denied"), whatever language
// the user's locale speaks: one message, one language. Only the language
// of messages is fixed; the locale's other parts stay the user's. Called
// once the application object has read the user's locale.
void UseEnglishSystemMessages();

// Runs `command` with `args` (what follows its name): its help for
// --help, exit status 2 and a pointer to --help for a usage error, 1 and
// one error line for a failure.
int RunCliSubcommand(const CliSubcommand& command, const QStringList& args);
