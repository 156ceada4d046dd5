// kelvara-cli: the command line's front door. It answers --version and runs
// split-avi itself with no more than Qt Core and the media libraries loaded,
// so a long copy is not weighed down by libraries it never calls. Every other
// subcommand, and the help over all of them, belongs to the full program
// (kelvara-cli-full), which this one becomes, arguments unchanged.
#include "cli/cli_run.h"
#include "cli/subcommands.h"

#include <QCoreApplication>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// The full program: beside this one in the build tree, in the folder of
// helper programs once installed.
std::string fullProgram()
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, size_t(length)) : std::string();
    folder = folder.substr(0, folder.rfind('/') + 1);
    const std::string beside = folder + "kelvara-cli-full";
    if (::access(beside.c_str(), X_OK) == 0)
        return beside;
    return folder + KELVARA_CLI_FULL_FROM_BINDIR;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--version") {
        std::printf("kelvara-cli 7.7\n");
        return 0;
    }
    if (first == "split-avi") {
        QuietCliMessages();
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("kelvara-cli"));
        QCoreApplication::setApplicationVersion(QStringLiteral("7.7"));
        const QStringList args = QCoreApplication::arguments().mid(2);
        return RunCliSubcommand(kSplitAviCommand, args);
    }
    const std::string full = fullProgram();
    ::execv(full.c_str(), argv);
    std::fprintf(stderr, "kelvara-cli: %s: %s\n", full.c_str(), std::strerror(errno));
    return kCliExitFailure;
}
