// POSIX twin of the open file: a descriptor.
#include "platform/hash/native_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

void OwnedFile::Close() noexcept {
    if (IsOpen()) ::close(static_cast<int>(file_));
}

OwnedFile OpenFileForHashing(const SysPath& path, int& error) {
    return OpenFileForHashingAt(NoNativeFile, path.native(), false, error);
}

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What `name` is, looked at without opening it for reading: opening a
// device can act on it (a tape rewinds, a terminal becomes the controlling
// one) and a FIFO's open tells a waiting writer a reader came. With O_PATH
// the name is taken once, into `placeholder`, and the file is then opened
// through it; elsewhere the name is looked at and opened again, and the two
// held to one identity.
int LookWithoutOpening(int at, const SysString& name, bool followLink, OwnedFile& placeholder, struct stat& status) {
#ifdef O_PATH
    placeholder = OwnedFile(::openat(at, name.c_str(), O_PATH | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
    if (!placeholder.IsOpen()) return errno;
    return ::fstat(static_cast<int>(placeholder.Get()), &status) == 0 ? 0 : errno;
#else
    (void)placeholder;
    return ::fstatat(at, name.c_str(), &status, followLink ? 0 : AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
#endif
}

// The regular file `placeholder` holds open for reading: through
// /proc/self/fd, which opens that very file whatever its name now leads to.
// -1 with errno ENOENT where /proc is not there to do it.
int OpenHeld(const OwnedFile& placeholder) {
#ifdef O_PATH
    const std::string held = "/proc/self/fd/" + std::to_string(placeholder.Get());
    return ::open(held.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
#else
    (void)placeholder;
    errno = ENOENT;
    return -1;
#endif
}

}  // namespace

OwnedFile OpenFileForHashingAt(NativeFile directory, const SysString& name, bool followLink, int& error) {
    const int at = directory == NoNativeFile ? AT_FDCWD : static_cast<int>(directory);
    OwnedFile placeholder;
    struct stat looked;
    error = LookWithoutOpening(at, name, followLink, placeholder, looked);
    if (error != 0) return OwnedFile();
    if (!S_ISREG(looked.st_mode)) {
        // A link not followed says so as O_NOFOLLOW would have.
        error = S_ISLNK(looked.st_mode) ? ELOOP : EINVAL;
        return OwnedFile();
    }
    int fd = placeholder.IsOpen() ? OpenHeld(placeholder) : -1;
    if (fd < 0 && placeholder.IsOpen() && errno != ENOENT) {
        error = errno;
        return OwnedFile();
    }
    // O_NONBLOCK: should the name lead to a FIFO by now, it must not hold
    // the reader; it is refused below.
    if (fd < 0)
        fd = ::openat(at, name.c_str(), O_RDONLY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW) | O_NOCTTY | O_NONBLOCK);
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
    if (!S_ISREG(status.st_mode) || !SameFile(status, looked)) {
        // Put in the file's place between the look and the open.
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
    // The file is looked at before it is opened: a link not followed says
    // ELOOP, and what is no regular file is never opened.
    return OpenFileForHashingAt(directory.Get(), relative.substr(start), followLinks, error);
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
