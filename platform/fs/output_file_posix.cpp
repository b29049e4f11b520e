// POSIX twin of the listing's file: a temporary file made with mkstemp beside
// the target and renamed over it. There is no text mode to leave.
#include "platform/fs/output_file.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace output_file {

namespace {

// Whether the folder (a real path) lies in the tree (any path), or is it.
bool Inside(const std::string& folder, const SysPath& tree) {
    if (tree.empty()) return false;
    char* real = realpath(tree.c_str(), nullptr);
    if (!real) return false;
    std::string top = real;
    std::free(real);
    if (top.size() > 1) top += '/';
    return folder.compare(0, top.size(), top) == 0;
}

}  // namespace

std::FILE* Open(const SysPath& path, const SysPath& listedTree, SysPath* target, SysPath* temporary) {
    std::string real = path.native();
    struct stat st;
    bool exists = false;
    if (lstat(real.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // A link's target is what gets replaced; a link to nothing is
            // written through, which makes its target, as before.
            char* resolved = realpath(real.c_str(), nullptr);
            if (!resolved) return std::fopen(path.c_str(), "wb");
            real = resolved;
            std::free(resolved);
        }
        // Devices, FIFOs and directories (which fail) are opened as named.
        if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::fopen(path.c_str(), "wb");
        // A file that may not be written is not replaced either.
        if (access(real.c_str(), W_OK) != 0) return std::fopen(path.c_str(), "wb");
        exists = true;
    }
    // The folder, as a real path ending in '/'.
    const std::size_t slash = real.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : real.substr(0, slash + 1);
    if (char* resolved = realpath(folder.c_str(), nullptr)) {
        folder = resolved;
        std::free(resolved);
        if (folder.back() != '/') folder += '/';
    }
    if (Inside(folder, listedTree)) return std::fopen(path.c_str(), "wb");
    std::string name = folder + ".tembrel-XXXXXX";
    const int fd = mkstemp(&name[0]);
    // A folder that takes no new file: the file itself, as before.
    if (fd < 0) return std::fopen(path.c_str(), "wb");
    mode_t mode = st.st_mode & 07777;
    if (!exists) {
        // What a new file would get: everything the umask allows.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    std::FILE* stream = fdopen(fd, "wb");
    if (!stream) {
        const int error = errno;
        close(fd);
        unlink(name.c_str());
        errno = error;
        return nullptr;
    }
    *target = SysPath(real);
    *temporary = SysPath(name);
    return stream;
}

bool Replace(const SysPath& temporary, const SysPath& target) {
    return rename(temporary.c_str(), target.c_str()) == 0;
}

void Remove(const SysPath& temporary) {
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
}

}  // namespace output_file

void SetBinaryMode(std::FILE*) {}
