#pragma once
// File-system refusals for the AVI tests, without mounts or a real user.
//
// A full disk is simulated with a file-size limit (RLIMIT_FSIZE) on this
// process, which makes writes past the limit fail with EFBIG just as a full
// disk makes them fail with ENOSPC. Permissions are checked as the user
// nobody while the tests run as root (root ignores them otherwise).
#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

namespace avitest {

constexpr uid_t kNobody = 65534;

// While alive, this thread's file access is checked as the user nobody when
// the tests run as root.
class UnprivilegedFileAccess {
public:
    UnprivilegedFileAccess() : root_(geteuid() == 0)
    {
        if (root_)
            setfsuid(kNobody);
    }
    ~UnprivilegedFileAccess()
    {
        if (root_)
            setfsuid(0);
    }
    UnprivilegedFileAccess(const UnprivilegedFileAccess&) = delete;
    UnprivilegedFileAccess& operator=(const UnprivilegedFileAccess&) = delete;

private:
    bool root_;
};

// While alive, no file of this process may grow beyond `bytes`.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace avitest
