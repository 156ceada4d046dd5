#pragma once
// Every option of a subcommand, its own then the common ones, in the order
// help, manual page and completion list them.
#include "cli/cli_options.h"

template <typename Visit>
void ForEachCliOption(const CliSubcommand& command, Visit visit)
{
    for (const CliOption& option : command.options)
        visit(option);
    for (const CliOption& option : CommonCliOptions())
        visit(option);
}
