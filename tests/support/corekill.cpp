/*
 * Defines this program's own versions of the C library's write, truncate, flush, rename, link,
 * unlink, folder, temporary-file and open calls. Each finds the library's version with
 * dlsym(RTLD_NEXT) and passes the call on. In a child armed by runKilledAtChange, the calls that
 * change a file first count that change in g_changes against the threshold g_killAt. When the
 * count reaches the threshold, the process sends itself SIGKILL before the library call runs.
 * fsync and fdatasync return 0 at once while g_skipFlushes is set, and runInChild forks without
 * arming the counter, enforcing a deadline and reading the child's peak memory.
 */
#include "corekill.h"
#include "coreenv.h"

#include <cerrno>
#include <chrono>
#include <thread>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Armed in the child only; the parent's calls go straight through.
int g_killAt = 0;
// Set to 0 in the child at fork; nothing counts while g_killAt is 0, so the parent never adds to
// it.
int g_changes = 0;
bool g_skipFlushes = false;

// With g_killAt 3, the first two calls pass and the third kills the process before its library
// call, so exactly two changes reach the disk.
void change()
{
    if (g_killAt > 0 && ++g_changes >= g_killAt)
        ::kill(::getpid(), SIGKILL);
}

// Only writes to regular files count, so output to pipes or terminals does not shift which change
// k lands on; a failing fstat counts nothing, and the unarmed parent skips the fstat entirely.
bool regularFile(int fd)
{
    struct stat st;
    return g_killAt > 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// An open counts only when it has O_CREAT and the path is absent beforehand, since only then does
// the open itself make a file.
bool newFile(const char *path, int flags)
{
    return g_killAt > 0 && (flags & O_CREAT) && ::access(path, F_OK) != 0;
}

// The same test as newFile, with path taken relative to dir as openat does.
bool newFileAt(int dir, const char *path, int flags)
{
    return g_killAt > 0 && (flags & O_CREAT) && ::faccessat(dir, path, F_OK, 0) != 0;
}

// Returns the next definition of name after this one in the search order, cast to the type of the
// function it stands in for.
template<typename F>
F next(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// The pointer lives in a function-local static, so each wrapper runs its dlsym lookup only on its
// first call.
#define VITRO_NEXT(name) static const auto real = next<decltype(&::name)>(#name)
// The mode an opening call passes only when it may create the file; it is
// read where the call's own arguments are.
#define VITRO_MODE(mode, flags)                                                                                        \
    mode_t mode = 0;                                                                                                   \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                                                                             \
        va_list args;                                                                                                  \
        va_start(args, flags);                                                                                         \
        mode = mode_t(va_arg(args, int));                                                                              \
        va_end(args);                                                                                                  \
    }

extern "C" {

ssize_t write(int fd, const void *data, size_t size)
{
    VITRO_NEXT(write);
    // The change is counted before the real call, so a kill here leaves this write wholly undone.
    if (regularFile(fd))
        change();
    return real(fd, data, size);
}

ssize_t pwrite(int fd, const void *data, size_t size, off_t at)
{
    VITRO_NEXT(pwrite);
    if (regularFile(fd))
        change();
    return real(fd, data, size, at);
}

ssize_t pwrite64(int fd, const void *data, size_t size, off64_t at)
{
    VITRO_NEXT(pwrite64);
    if (regularFile(fd))
        change();
    return real(fd, data, size, at);
}

size_t fwrite(const void *data, size_t size, size_t count, FILE *stream)
{
    VITRO_NEXT(fwrite);
    // The stream's descriptor decides; one fwrite call counts as one change however much it holds.
    if (regularFile(::fileno(stream)))
        change();
    return real(data, size, count, stream);
}

int ftruncate(int fd, off_t length)
{
    VITRO_NEXT(ftruncate);
    if (regularFile(fd))
        change();
    return real(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    VITRO_NEXT(ftruncate64);
    if (regularFile(fd))
        change();
    return real(fd, length);
}

int fsync(int fd)
{
    VITRO_NEXT(fsync);
    // A skipped flush reports success without touching the disk.
    return g_skipFlushes ? 0 : real(fd);
}

int fdatasync(int fd)
{
    VITRO_NEXT(fdatasync);
    return g_skipFlushes ? 0 : real(fd);
}

int rename(const char *from, const char *to)
{
    VITRO_NEXT(rename);
    // Calls that change names count unconditionally, even when the library call would then fail.
    change();
    return real(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    VITRO_NEXT(renameat);
    change();
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    VITRO_NEXT(renameat2);
    change();
    return real(fromDir, from, toDir, to, flags);
}

int link(const char *from, const char *to)
{
    VITRO_NEXT(link);
    change();
    return real(from, to);
}

int unlink(const char *path)
{
    VITRO_NEXT(unlink);
    change();
    return real(path);
}

int unlinkat(int dir, const char *path, int flags)
{
    VITRO_NEXT(unlinkat);
    change();
    return real(dir, path, flags);
}

int mkdir(const char *path, mode_t mode)
{
    VITRO_NEXT(mkdir);
    change();
    return real(path, mode);
}

char *mkdtemp(char *pattern)
{
    VITRO_NEXT(mkdtemp);
    change();
    return real(pattern);
}

int rmdir(const char *path)
{
    VITRO_NEXT(rmdir);
    change();
    return real(path);
}

int mkstemp(char *pattern)
{
    VITRO_NEXT(mkstemp);
    change();
    return real(pattern);
}

int mkstemp64(char *pattern)
{
    VITRO_NEXT(mkstemp64);
    change();
    return real(pattern);
}

int mkostemp(char *pattern, int flags)
{
    VITRO_NEXT(mkostemp);
    change();
    return real(pattern, flags);
}

int mkostemp64(char *pattern, int flags)
{
    VITRO_NEXT(mkostemp64);
    change();
    return real(pattern, flags);
}

int open(const char *path, int flags, ...)
{
    VITRO_NEXT(open);
    // The third argument is read only with O_CREAT or O_TMPFILE, as a caller need not pass one
    // otherwise; the 0 passed on then is ignored by open without those flags.
    VITRO_MODE(mode, flags);
    if (newFile(path, flags))
        change();
    return real(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    VITRO_NEXT(open64);
    VITRO_MODE(mode, flags);
    if (newFile(path, flags))
        change();
    return real(path, flags, mode);
}

int openat(int dir, const char *path, int flags, ...)
{
    VITRO_NEXT(openat);
    VITRO_MODE(mode, flags);
    if (newFileAt(dir, path, flags))
        change();
    return real(dir, path, flags, mode);
}

int openat64(int dir, const char *path, int flags, ...)
{
    VITRO_NEXT(openat64);
    VITRO_MODE(mode, flags);
    if (newFileAt(dir, path, flags))
        change();
    return real(dir, path, flags, mode);
}

} // extern "C"

namespace testenv {

FlushesSkipped::FlushesSkipped()
{
    g_skipFlushes = true;
}

FlushesSkipped::~FlushesSkipped()
{
    g_skipFlushes = false;
}

// With k of 0 or less the counter stays unarmed and the child is never killed by it.
ChildEnd runKilledAtChange(int k, const std::function<void()> &work)
{
    // Pending stdio output is flushed before the fork so the parent's and the child's copies of
    // the buffers do not both write it.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        g_killAt = k;
        g_changes = 0;
        int code = 0;
        try {
            work();
        } catch (...) {
            // A thrown exception exits with 2, which the parent reports as Failed.
            code = 2;
        }
        // No destructor of the parent's objects runs in the child.
        ::_exit(code);
    }
    if (pid < 0)
        return ChildEnd::Failed;
    int status = 0;
    // Waiting is retried when a signal interrupts it; a failed fork also ends as Failed.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return ChildEnd::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Finished : ChildEnd::Failed;
}

ChildRun runInChild(const std::function<int()> &work, int deadlineMs, qint64 memoryCap)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The address-space limit is set in the child only, so the parent keeps running uncapped.
        if (memoryCap > 0 && !AddressSanitizer) {
            const rlimit cap{rlim_t(memoryCap), rlim_t(memoryCap)};
            ::setrlimit(RLIMIT_AS, &cap);
        }
        // Starts at 2 so a thrown exception leaves the child exiting with 2.
        int code = 2;
        try {
            code = work();
        } catch (...) {
        }
        // _exit does not flush stdio, so the child's output is flushed here or it would be lost.
        std::fflush(nullptr);
        // No destructor of the parent's objects runs in the child.
        ::_exit(code);
    }
    ChildRun run;
    if (pid < 0)
        return run;
    int status = 0;
    rusage usage{};
    // The deadline is scaled by SanitizerSlowdown from coreenv.h; with a factor of 1 and
    // deadlineMs 500, the child is killed once about 500 ms have passed.
    const auto deadline = std::chrono::steady_clock::now()
                          + std::chrono::milliseconds(qint64(deadlineMs) * SanitizerSlowdown);
    pid_t ended;
    // Polls every 10 ms with WNOHANG, since a blocking wait could not check the deadline.
    while ((ended = ::wait4(pid, &status, WNOHANG, &usage)) == 0 || (ended < 0 && errno == EINTR)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            // The killed child is reaped with a blocking wait so its status and usage are
            // collected.
            while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
            }
            run.overDeadline = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // ru_maxrss is in kilobytes on Linux.
    run.peakKb = usage.ru_maxrss;
    // A child ended by the deadline's SIGKILL gets signal set but returned left false.
    if (!run.overDeadline && WIFEXITED(status)) {
        run.returned = true;
        run.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    return run;
}

} // namespace testenv
