// kelvara-cli-split-avi: split-avi on its own, with no more than Qt Core and
// the media libraries loaded, so a long stream copy is not weighed down by
// libraries it never calls. kelvara-cli hands it its arguments unchanged.
#include "cli/cli_run.h"
#include "cli/subcommands.h"
#include "platform/temporary_files.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // As kelvara-cli-full: no temporary outlives an ending signal or a kill.
    InstallTemporaryRemovalOnSignals();
    RemoveStaleTemporaries();
    QuietCliMessages();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvara-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral("7.7"));
    UseEnglishSystemMessages();
    const QStringList args = QCoreApplication::arguments().mid(2);
    return RunCliSubcommand(kSplitAviCommand, args);
}
