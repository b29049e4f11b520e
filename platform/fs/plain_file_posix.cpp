#include "platform/fs/plain_file.h"

#include <sys/stat.h>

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
