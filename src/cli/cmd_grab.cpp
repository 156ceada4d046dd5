#include "cli/cli_support.h"
#include "cli/subcommands.h"

int runGrab(const QStringList&)
{
    printError(QStringLiteral("grab: not available in this build yet"));
    return 1;
}
