// A preloaded library that makes one file-system call fail, so tests can see
// how every writer behaves on a full disk or a failing device.
//
// Configured by the environment when the process starts:
//   KELVARA_FAULT_DIR    only files under this folder count (absolute path)
//   KELVARA_FAULT_CALL   write | fsync | rename | close | ftruncate
//   KELVARA_FAULT_NTH    which matching call fails (1 = the first)
//   KELVARA_FAULT_ERRNO  ENOSPC or EIO (default ENOSPC)
//   KELVARA_FAULT_REPORT a file written at exit: how often the fault fired
//                        and how many calls of each kind touched the folder
//                        ("fired 1 write 12 fsync 2 rename 2 close 3 ftruncate 0")
//
// "write" covers write, pwrite, writev, pwritev and copy_file_range (its target); "fsync" covers fdatasync; "rename"
// covers renameat and renameat2 and matches when either name is under the
// folder. A failing close still closes the descriptor, as Linux does. Calls
// after the failing one succeed again: the writer has to stop by itself.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

enum Call { kNone, kWrite, kFsync, kRename, kClose, kTruncate, kCallKinds };

static const char* const kCallNames[kCallKinds] = {"", "write", "fsync", "rename", "close", "ftruncate"};

static struct {
    pthread_mutex_t lock;
    char folder[PATH_MAX];
    size_t folderLength;
    enum Call call;
    long nth;
    int error;
    long seen;
    long failed;
    long counts[kCallKinds];
    char report[PATH_MAX];
} state = {PTHREAD_MUTEX_INITIALIZER, "", 0, kNone, 0, ENOSPC, 0, 0, {0}, ""};

static enum Call callNamed(const char* name)
{
    for (int call = kWrite; name && call < kCallKinds; ++call)
        if (strcmp(name, kCallNames[call]) == 0)
            return (enum Call)call;
    return kNone;
}

static int errorNamed(const char* name)
{
    if (name && strcmp(name, "EIO") == 0)
        return EIO;
    return ENOSPC;
}

// Arms the fault: the nth call of the kind named by `call` on a file under
// `folder` fails with `error`. An unknown call only counts the calls.
static void arm(const char* folder, const char* call, long nth, const char* error)
{
    pthread_mutex_lock(&state.lock);
    state.call = callNamed(call);
    memset(state.counts, 0, sizeof state.counts);
    snprintf(state.folder, sizeof state.folder, "%s", folder ? folder : "");
    state.folderLength = strlen(state.folder);
    state.nth = nth;
    state.error = errorNamed(error);
    state.seen = 0;
    state.failed = 0;
    pthread_mutex_unlock(&state.lock);
}

__attribute__((destructor)) static void writeReport(void)
{
    if (state.report[0] == '\0')
        return;
    char text[256];
    int length = snprintf(text, sizeof text, "fired %ld", state.failed);
    for (int call = kWrite; call < kCallKinds; ++call)
        length += snprintf(text + length, sizeof text - (size_t)length, " %s %ld", kCallNames[call], state.counts[call]);
    const int fd = open(state.report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    syscall(SYS_write, fd, text, (size_t)length);
    syscall(SYS_close, fd);
}

__attribute__((constructor)) static void armFromEnvironment(void)
{
    const char* nth = getenv("KELVARA_FAULT_NTH");
    const char* report = getenv("KELVARA_FAULT_REPORT");
    snprintf(state.report, sizeof state.report, "%s", report ? report : "");
    arm(getenv("KELVARA_FAULT_DIR"), getenv("KELVARA_FAULT_CALL"), nth ? atol(nth) : 1,
                       getenv("KELVARA_FAULT_ERRNO"));
}

static int isUnderFolder(const char* path)
{
    return state.folderLength > 0 && strncmp(path, state.folder, state.folderLength) == 0
        && path[state.folderLength] == '/';
}

static int fdIsUnderFolder(int fd)
{
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length < 0)
        return 0;
    path[length] = '\0';
    return isUnderFolder(path);
}

// Whether this call is the one to fail; counts it when it touches the folder.
static int shouldFail(enum Call call, int fd, const char* path, const char* otherPath)
{
    if (__atomic_load_n(&state.folderLength, __ATOMIC_RELAXED) == 0)
        return 0;
    pthread_mutex_lock(&state.lock);
    int fail = 0;
    const int matches = path ? isUnderFolder(path) || (otherPath && isUnderFolder(otherPath)) : fdIsUnderFolder(fd);
    if (matches)
        ++state.counts[call];
    if (state.call == call && matches)
        fail = ++state.seen == state.nth;
    if (fail)
        ++state.failed;
    const int error = state.error;
    pthread_mutex_unlock(&state.lock);
    if (fail)
        errno = error;
    return fail;
}

// The real function, looked up once (a race only looks it up twice).
#define NEXT(name)                                                                  \
    ({                                                                              \
        static __typeof__(&name) real;                                              \
        if (!real)                                                                  \
            real = (__typeof__(&name))dlsym(RTLD_NEXT, #name);                      \
        real;                                                                       \
    })

ssize_t write(int fd, const void* data, size_t size)
{
    return shouldFail(kWrite, fd, NULL, NULL) ? -1 : NEXT(write)(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    return shouldFail(kWrite, fd, NULL, NULL) ? -1 : NEXT(pwrite)(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    return shouldFail(kWrite, fd, NULL, NULL) ? -1 : NEXT(pwrite64)(fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    return shouldFail(kWrite, fd, NULL, NULL) ? -1 : NEXT(writev)(fd, parts, count);
}

ssize_t pwritev(int fd, const struct iovec* parts, int count, off_t offset)
{
    return shouldFail(kWrite, fd, NULL, NULL) ? -1 : NEXT(pwritev)(fd, parts, count, offset);
}

ssize_t pwritev64(int fd, const struct iovec* parts, int count, off64_t offset)
{
    return shouldFail(kWrite, fd, NULL, NULL) ? -1 : NEXT(pwritev64)(fd, parts, count, offset);
}

ssize_t pwritev2(int fd, const struct iovec* parts, int count, off_t offset, int flags)
{
    return shouldFail(kWrite, fd, NULL, NULL) ? -1 : NEXT(pwritev2)(fd, parts, count, offset, flags);
}

ssize_t pwritev64v2(int fd, const struct iovec* parts, int count, off64_t offset, int flags)
{
    return shouldFail(kWrite, fd, NULL, NULL) ? -1 : NEXT(pwritev64v2)(fd, parts, count, offset, flags);
}

ssize_t copy_file_range(int from, off64_t* fromOffset, int to, off64_t* toOffset, size_t size, unsigned int flags)
{
    return shouldFail(kWrite, to, NULL, NULL) ? -1 : NEXT(copy_file_range)(from, fromOffset, to, toOffset, size, flags);
}

int fsync(int fd) { return shouldFail(kFsync, fd, NULL, NULL) ? -1 : NEXT(fsync)(fd); }

int fdatasync(int fd) { return shouldFail(kFsync, fd, NULL, NULL) ? -1 : NEXT(fdatasync)(fd); }

int ftruncate(int fd, off_t length)
{
    return shouldFail(kTruncate, fd, NULL, NULL) ? -1 : NEXT(ftruncate)(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    return shouldFail(kTruncate, fd, NULL, NULL) ? -1 : NEXT(ftruncate64)(fd, length);
}

int close(int fd)
{
    if (!shouldFail(kClose, fd, NULL, NULL))
        return NEXT(close)(fd);
    const int error = errno;
    NEXT(close)(fd);
    errno = error;
    return -1;
}

int rename(const char* from, const char* to)
{
    return shouldFail(kRename, -1, from, to) ? -1 : NEXT(rename)(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    return shouldFail(kRename, -1, from, to) ? -1 : NEXT(renameat)(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    return shouldFail(kRename, -1, from, to) ? -1 : NEXT(renameat2)(fromFolder, from, toFolder, to, flags);
}
