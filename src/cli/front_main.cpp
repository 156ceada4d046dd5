// kelvara-cli: the command line's front door. It links no library beyond
// the C++ runtime, so it starts in a millisecond, answers --version, and
// becomes the program that runs the subcommand, arguments unchanged:
// kelvara-cli-split-avi for split-avi (Qt Core and the media libraries
// only), kelvara-cli-full for everything else and the help. Loading the
// media libraries alone takes a good part of a tenth of a second; a front
// that loaded them would pay it again before every hand-over.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// A program of the command line: beside this one in the build tree, in the
// folder of helper programs once installed.
std::string helperProgram(const char* name)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, size_t(length)) : std::string();
    folder = folder.substr(0, folder.rfind('/') + 1);
    const std::string beside = folder + name;
    if (::access(beside.c_str(), X_OK) == 0)
        return beside;
    return folder + KELVARA_CLI_HELPERS_FROM_BINDIR + "/" + name;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--version") {
        std::printf("kelvara-cli 7.7\n");
        return 0;
    }
    const std::string program = helperProgram(first == "split-avi" ? "kelvara-cli-split-avi" : "kelvara-cli-full");
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "kelvara-cli: %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;   // kCliExitFailure, whose header would bring Qt's
}
