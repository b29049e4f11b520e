// POSIX twin of the listing's file: the new file is made in the target's
// folder, through a handle to that folder held from the start. On Linux it
// is made without a name (O_TMPFILE) and given one only at the end, to be
// renamed over the target at once; where the file system cannot make such
// files it gets a random name of its own from the start. There is no text
// mode to leave.
#include "platform/fs/output_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

struct output_file::Replacement {
    int folder = -1;        // the target's folder, whatever it is called by now
    int file = -1;          // the new file, kept open to be given a name at the end
    std::string target;     // the target's name in folder
    std::string temporary;  // the new file's name in folder; empty while it has none
};

namespace output_file {

namespace {

// Writes path itself. An existing file is opened without O_CREAT, which a
// sticky folder's protection may refuse for another user's file even where
// writing it is allowed.
std::FILE* Directly(const SysPath& path, bool exists) {
    if (exists) {
        const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd >= 0) {
            if (std::FILE* stream = fdopen(fd, "wb")) return stream;
            const int error = errno;
            close(fd);
            errno = error;
            return nullptr;
        }
        if (errno != ENOENT) return nullptr;
    }
    return std::fopen(path.c_str(), "wb");
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the tree (any path) is the folder or one of its ancestors, by
// identity: the folder's parents are walked up by handle, so no spelling of
// either path (a link, a bind mount of the tree) can hide it.
bool Inside(int folder, const SysPath& tree) {
    struct stat top;
    if (tree.empty() || stat(tree.c_str(), &top) != 0) return false;
    int current = openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    bool inside = false;
    struct stat here;
    while (current >= 0 && fstat(current, &here) == 0) {
        if (SameFile(here, top)) {
            inside = true;
            break;
        }
        const int up = openat(current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat above;
        const bool atTop = up < 0 || fstat(up, &above) != 0 || SameFile(above, here);
        close(current);
        current = up;
        if (atTop) break;
    }
    if (current >= 0) close(current);
    return inside;
}

// Whether the file named in the folder lies on a mount of its own, apart
// from the folder's. False where the system cannot tell.
bool MountedApart(int folder, const std::string& name) {
    struct statx file {}, here {};
    if (statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &file) != 0) return false;
    if ((file.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (file.stx_attributes & STATX_ATTR_MOUNT_ROOT))
        return true;
    if (statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &here) != 0) return false;
    return (file.stx_mask & STATX_MNT_ID) && (here.stx_mask & STATX_MNT_ID) && file.stx_mnt_id != here.stx_mnt_id;
}

// A name for the new file that no other file in the folder is likely to
// have; creating it with O_EXCL makes sure.
std::string RandomName() {
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(getpid())};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = ".tembrel-";
    for (int i = 0; i < 10; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// A new file in the folder without a name, where the system can make one
// and the file can later be given a name: through /proc, or by a process
// allowed to link by descriptor. -1 where not.
int OpenUnnamed(int folder, mode_t mode) {
    // For the tests: the way of file systems that make no such files.
    if (const char* none = std::getenv("TEMBREL_TEST_NO_UNNAMED_FILES"); none && *none) return -1;
#ifdef O_TMPFILE
    const int fd = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    char link[64];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    if (readlink(proc.c_str(), link, sizeof link) > 0) return fd;
    close(fd);
#else
    (void)folder;
    (void)mode;
#endif
    return -1;
}

// A new file in the folder under a random name of its own: -1 when the
// folder takes none.
int OpenNamed(int folder, mode_t mode, std::string* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = RandomName();
        const int fd = openat(folder, name->c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    // No name of ours to remove later: the last one tried may be another's.
    name->clear();
    return -1;
}

// Gives the unnamed file a fresh name in the folder.
bool Link(Replacement& replacement) {
    const std::string proc = "/proc/self/fd/" + std::to_string(replacement.file);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = RandomName();
        int linked = linkat(AT_FDCWD, proc.c_str(), replacement.folder, name.c_str(), AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
        if (linked != 0 && errno != EEXIST)
            linked = linkat(replacement.file, "", replacement.folder, name.c_str(), AT_EMPTY_PATH);
#endif
        if (linked == 0) {
            replacement.temporary = std::move(name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

std::FILE* Open(const SysPath& path, const SysPath& listedTree, ReplacementPtr* replacement) {
    std::string real = path.native();
    struct stat st;
    bool exists = false;
    if (lstat(real.c_str(), &st) != 0) {
        // A name the folder cannot hold (too long), a folder that is not
        // there: opening the path says so now, before any walking.
        if (errno != ENOENT) return Directly(path, false);
    } else {
        if (S_ISLNK(st.st_mode)) {
            // A link's target is what gets replaced; a link to nothing is
            // written through, which makes its target, as before. A link the
            // system would not let this process follow (another user's, in
            // a sticky folder) is not followed by hand either: writing it
            // directly fails as the system says.
            const int probe = open(real.c_str(), O_PATH | O_CLOEXEC);
            if (probe < 0) return Directly(path, false);
            close(probe);
            char* resolved = realpath(real.c_str(), nullptr);
            if (!resolved) return Directly(path, false);
            real = resolved;
            std::free(resolved);
        }
        // Devices, FIFOs and directories (which fail) are opened as named.
        if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Directly(path, false);
        // A file that may not be written is not replaced either; one with
        // other names is written in place, so that they all see the listing.
        if (access(real.c_str(), W_OK) != 0 || st.st_nlink > 1) return Directly(path, true);
        exists = true;
    }
    const std::size_t slash = real.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : real.substr(0, slash);
    ReplacementPtr made(std::make_unique<Replacement>().release());
    made->target = slash == std::string::npos ? real : real.substr(slash + 1);
    made->folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (made->folder < 0) return Directly(path, exists);
    struct stat folder;
    if (fstat(made->folder, &folder) != 0) return Directly(path, exists);
    // A file mounted over its name (a bind mount, as containers are given
    // files) cannot be renamed over: it is written directly.
    if (exists && MountedApart(made->folder, made->target)) return Directly(path, exists);
    // In a sticky folder only the file's or the folder's owner may rename
    // another's file over: anyone else writes it directly.
    const uid_t user = geteuid();
    if (exists && (folder.st_mode & S_ISVTX) && user != 0 && st.st_uid != user && folder.st_uid != user)
        return Directly(path, exists);

    mode_t mode = st.st_mode & 07777;
    if (!exists) {
        // What a new file would get: everything the umask allows.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    made->file = OpenUnnamed(made->folder, mode);
    // A new file the walk would meet by the folder's own path must be there
    // to be listed under its own name: it is written directly, as is any
    // file there where the new one would have a name the walk could list.
    const bool inside = (!exists || made->file < 0) && Inside(made->folder, listedTree);
    if (inside) return Directly(path, exists);
    if (made->file < 0) made->file = OpenNamed(made->folder, mode, &made->temporary);
    // A folder that takes no new file: the file itself, as before.
    if (made->file < 0) return Directly(path, exists);
    // The replaced file keeps its owner and group; where they cannot be
    // kept (another user's file), the file is written directly instead.
    if (exists && fchown(made->file, st.st_uid, st.st_gid) != 0) {
        made.reset();
        return Directly(path, exists);
    }
    // After chown, which may clear the set-id bits.
    fchmod(made->file, mode);
    const int fd = dup(made->file);
    std::FILE* stream = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!stream) {
        const int error = errno;
        if (fd >= 0) close(fd);
        made.reset();
        errno = error;
        return nullptr;
    }
    *replacement = std::move(made);
    return stream;
}

bool Replace(Replacement& replacement) {
    if (replacement.temporary.empty() && !Link(replacement)) return false;
    if (renameat(replacement.folder, replacement.temporary.c_str(), replacement.folder, replacement.target.c_str()) != 0)
        return false;
    replacement.temporary.clear();
    return true;
}

void ReplacementCloser::operator()(Replacement* replacement) const noexcept {
    const std::unique_ptr<Replacement> owned(replacement);
    const int error = errno;
    if (!owned->temporary.empty()) unlinkat(owned->folder, owned->temporary.c_str(), 0);
    if (owned->file >= 0) close(owned->file);
    if (owned->folder >= 0) close(owned->folder);
    errno = error;
}

}  // namespace output_file

void SetBinaryMode(std::FILE*) {}
