// POSIX twin of the open file: a descriptor.
#include "platform/hash/native_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void OwnedFile::Close() noexcept {
    if (IsOpen()) ::close(static_cast<int>(file_));
}

OwnedFile OpenFileForHashing(const SysPath& path, int& error) {
    return OpenFileForHashingAt(NoNativeFile, path.native(), false, error);
}

OwnedFile OpenFileForHashingAt(NativeFile directory, const SysString& name, bool followLink, int& error) {
    const int at = directory == NoNativeFile ? AT_FDCWD : static_cast<int>(directory);
    // O_NONBLOCK: a FIFO put in a file's place must not hold the reader
    // forever; it is refused below as no regular file.
    const int fd = ::openat(at, name.c_str(), O_RDONLY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW) | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return OwnedFile();
    }
    OwnedFile file(fd);
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        error = errno;
        return OwnedFile();
    }
    if (!S_ISREG(status.st_mode)) {
        error = EINVAL;
        return OwnedFile();
    }
    error = 0;
    return file;
}
