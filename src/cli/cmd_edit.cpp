#include "cli/cli_support.h"
#include "cli/subcommands.h"

int runEdit(const QStringList&)
{
    printError(QStringLiteral("edit: not available in this build yet"));
    return 1;
}
