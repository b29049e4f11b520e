// POSIX twin of the path helpers: names are bytes.
#include "platform/fs/sys_path.h"

#include <cerrno>
#include <sys/stat.h>

const char PathDelim = '/';

bool DirectoryExists(const SysPath& path) {
    struct stat st;
    // stat follows links, so a link to a directory counts as one.
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int DirectoryError(const SysPath& path) {
    if (path.empty()) return ENOENT;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno;
    // For a file stat succeeds and sets no errno, so ENOTDIR is supplied here.
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

bool MeansNoSuchDirectory(int error) { return error == ENOENT || error == ENOTDIR; }
