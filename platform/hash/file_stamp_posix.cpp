// POSIX twin of the open file's stamp: one fstat.
#include "platform/hash/file_stamp.h"

#include "platform/fs/nanosecond_time.h"

#include <sys/stat.h>

bool StampOfOpenFile(NativeFile file, FileStamp& stamp) {
    struct stat st;
    if (::fstat(static_cast<int>(file), &st) != 0) return false;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    // A time that cannot be converted refuses the whole stamp; the size is already written by
    // then, so stamp is of use only after true.
    if (!NanosecondsSince1970(static_cast<std::int64_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec, stamp.modifiedNs))
        return false;
    // An inode number is unique only within its device, so both are kept.
    stamp.volume = static_cast<std::uint64_t>(st.st_dev);
    stamp.file = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool OwnStampOfListedFile(const SysString&, bool, FileStamp&) { return true; }
