// POSIX twin of the path helpers: names are bytes.
#include "platform/fs/sys_path.h"

#include <sys/stat.h>

const char PathDelim = '/';

bool DirectoryExists(const SysPath& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
