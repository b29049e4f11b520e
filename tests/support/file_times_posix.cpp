/*
 * Sets the time with utimensat, leaving the access time alone and changing a link itself, not its
 * target.
 */
#include "file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

bool SetModified(const SysPath& path, std::int64_t seconds) {
    timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}
