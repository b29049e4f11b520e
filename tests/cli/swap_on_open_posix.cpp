// Loaded into tembrel-list with LD_PRELOAD by a test: the first time the
// program opens, relative to another directory, a directory named
// TEMBREL_SWAP_NAME, that directory is first moved to TEMBREL_SWAP_AWAY and a
// symbolic link to TEMBREL_SWAP_TARGET put in its place. So the swap falls
// exactly between the program's reading the name and its opening it, on
// whichever thread opens it (the walk's or a read-ahead worker's).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> swapped{false};

void SwapIfNamed(int dirFd, const char* path, int flags) {
    if (dirFd == AT_FDCWD || (flags & O_DIRECTORY) == 0) return;
    const char* name = std::getenv("TEMBREL_SWAP_NAME");
    const char* away = std::getenv("TEMBREL_SWAP_AWAY");
    const char* target = std::getenv("TEMBREL_SWAP_TARGET");
    if (!name || !away || !target || std::strcmp(path, name) != 0 || swapped.exchange(true)) return;
    if (renameat(dirFd, path, AT_FDCWD, away) != 0 || symlinkat(target, dirFd, path) != 0) std::abort();
}

// O_TMPFILE holds O_DIRECTORY's bit: only the whole of it means a mode follows.
bool TakesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

using OpenAt = int (*)(int, const char*, int, ...);

int Open(const char* symbol, int dirFd, const char* path, int flags, mode_t mode) {
    SwapIfNamed(dirFd, path, flags);
    const auto real = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, symbol));
    return real(dirFd, path, flags, mode);
}

}  // namespace

extern "C" int openat(int dirFd, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = TakesMode(flags) ? va_arg(rest, mode_t) : 0;
    va_end(rest);
    return Open("openat", dirFd, path, flags, mode);
}

extern "C" int openat64(int dirFd, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = TakesMode(flags) ? va_arg(rest, mode_t) : 0;
    va_end(rest);
    return Open("openat64", dirFd, path, flags, mode);
}

// Where the program is built with _FORTIFY_SOURCE, an open whose flags are
// known only when it runs goes through these.
extern "C" int __openat_2(int dirFd, const char* path, int flags) { return Open("__openat_2", dirFd, path, flags, 0); }
extern "C" int __openat64_2(int dirFd, const char* path, int flags) {
    return Open("__openat64_2", dirFd, path, flags, 0);
}
