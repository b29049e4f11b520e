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

OwnedFile OpenFileBelow(const SysPath& root, const std::string& relative, bool followLinks, int& error) {
    const int noFollow = followLinks ? 0 : O_NOFOLLOW;
    OwnedFile directory(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.IsOpen()) {
        error = errno;
        return OwnedFile();
    }
    std::size_t start = 0;
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', start)) {
        const std::string name = relative.substr(start, slash - start);
        const int fd = ::openat(static_cast<int>(directory.Get()), name.c_str(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | noFollow);
        if (fd < 0) {
            error = errno;
            // A link where a directory was named says ENOTDIR on some
            // systems: it is a link all the same.
            struct stat status;
            if (error == ENOTDIR && !followLinks &&
                ::fstatat(static_cast<int>(directory.Get()), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(status.st_mode))
                error = ELOOP;
            return OwnedFile();
        }
        directory = OwnedFile(fd);
        start = slash + 1;
    }
    OwnedFile file = OpenFileForHashingAt(directory.Get(), relative.substr(start), followLinks, error);
    if (!file.IsOpen() && error == EINVAL && !followLinks) {
        // O_PATH would tell a link apart; fstatat says what the name is.
        struct stat status;
        if (::fstatat(static_cast<int>(directory.Get()), relative.c_str() + start, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(status.st_mode))
            error = ELOOP;
    }
    return file;
}

OpenFailure ClassifyOpenFailure(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return OpenFailure::kMissing;
    case ELOOP: return OpenFailure::kLink;
    case EINVAL: return OpenFailure::kNotRegular;
    default: return OpenFailure::kOther;
    }
}
