#include "platform/fs/plain_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PlainFile OpenForReading(const SysPath& path) { return PlainFile(std::fopen(path.c_str(), "rb")); }

PlainFile OpenForWriting(const SysPath& path) { return PlainFile(std::fopen(path.c_str(), "wb")); }

// tmpfile() makes its file with O_TMPFILE where the file system can (no name
// ever), else with a unique name it removes at once.
PlainFile OpenTemporaryFile() { return PlainFile(std::tmpfile()); }

bool NamesOpenFile(const SysPath& path, std::FILE* open) {
    struct stat named, held;
    if (::stat(path.c_str(), &named) != 0 || ::fstat(fileno(open), &held) != 0) return false;
    return named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

bool OpenPipe(PlainFile& readEnd, PlainFile& writeEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
#ifdef F_SETPIPE_SZ
    // Linux's pipe holds 64 KiB; more lets the writer run ahead. Where the
    // system's limit refuses it, the pipe works as it is.
    (void)::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
#endif
    readEnd.reset(::fdopen(ends[0], "rb"));
    if (!readEnd) ::close(ends[0]);
    writeEnd.reset(::fdopen(ends[1], "wb"));
    if (!writeEnd) ::close(ends[1]);
    if (readEnd && writeEnd) return true;
    readEnd.reset();
    writeEnd.reset();
    return false;
}
