#include "cli/cli_support.h"
#include "cli/subcommands.h"

int runCompressors(const QStringList&)
{
    printError(QStringLiteral("compressors: not available in this build yet"));
    return 1;
}
