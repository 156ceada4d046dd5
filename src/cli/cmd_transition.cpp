#include "cli/cli_support.h"
#include "cli/subcommands.h"

int runTransition(const QStringList&)
{
    printError(QStringLiteral("transition: not available in this build yet"));
    return 1;
}
