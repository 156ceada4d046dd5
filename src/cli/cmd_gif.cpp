#include "cli/cli_support.h"
#include "cli/subcommands.h"

int runGif(const QStringList&)
{
    printError(QStringLiteral("gif: not available in this build yet"));
    return 1;
}
