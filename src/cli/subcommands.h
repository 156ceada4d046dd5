#pragma once
// kelvara-cli subcommands, one per cmd_*.cpp file, each with its option table
// beside the code that reads it. Each one reads files and writes files,
// prints progress to stderr, and returns 0 on success; it raises UsageError
// for a command line that does not say what to do and KelvaraError for bad
// input or a failed read or write. None overwrites an existing output
// without --overwrite.
#include "cli/cli_options.h"

extern const CliSubcommand kEditCommand;
extern const CliSubcommand kGifCommand;
extern const CliSubcommand kGifSplitCommand;
extern const CliSubcommand kGifTransitionCommand;
extern const CliSubcommand kTransitionCommand;
extern const CliSubcommand kCompressorsCommand;
extern const CliSubcommand kGrabCommand;
extern const CliSubcommand kAviCommand;
extern const CliSubcommand kSplitAviCommand;
