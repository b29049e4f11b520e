// POSIX twin of the directory enumeration.
//
// Names are bytes and are used as they are. Each subdirectory is opened
// relative to its parent's descriptor (openat), so no path is resolved twice
// and PATH_MAX does not limit the depth. The directory bit comes from the
// entry type readdir reports; only links and entries of unknown type cost a
// stat, which follows the link, so a link to a directory is walked like one
// and a broken link is a file.
//
// Every open directory holds a descriptor. When the process runs out of them
// (a very deep tree, a low limit), the shallowest open directory gives its up:
// the rest of its entries is read into memory and its stream is closed. When
// the walk later needs it again to open a further subdirectory, it is opened
// anew, name by name from the nearest directory that still holds one, and
// checked to be the same directory. So memory, not the descriptor limit,
// bounds the depth.
#include "files.h"
#include "cp1251.h"
#include "utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

const char PathDelim = '/';
extern const char kExtensionStops[] = "./";

namespace {

// An open descriptor, closed when it goes out of scope unless released.
class OwnedFd {
public:
    explicit OwnedFd(int fd = -1) : fd_(fd) {}
    ~OwnedFd() {
        if (fd_ >= 0) close(fd_);
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

struct AheadEntry {
    std::string name;
    int attr;
};

}  // namespace

struct FindState {
    FindState* parent = nullptr;  // the enclosing directory's enumeration; null at the walk's root
    std::string name;             // the root: its path as given; others: the name in the parent
    int depth = 0;
    int mask = faAnyFile;
    dev_t device = 0;
    ino_t inode = 0;
    DIR* dir = nullptr;               // the system's stream of entries, until it had to be let go
    int fd = -1;                      // after that: a descriptor opened anew when needed, or -1
    bool readAhead = false;           // the remaining entries come from `ahead`
    std::vector<AheadEntry> ahead;
    std::size_t next = 0;             // the next of `ahead` to hand out
    int aheadError = 0;               // a read error met while reading ahead, reported after the entries

    FindState() = default;
    FindState(const FindState&) = delete;
    FindState& operator=(const FindState&) = delete;
    ~FindState() {
        if (dir) closedir(dir);
        if (fd >= 0) close(fd);
    }

    int Descriptor() const { return dir ? dirfd(dir) : fd; }
};

TSearchRec::TSearchRec() = default;
TSearchRec::~TSearchRec() = default;

bool TSearchRec::IsDotOrDotDot() const {
    const std::string& name = Name.str();
    return name == "." || name == "..";
}

namespace {

// Deep trees need one descriptor per level; the soft limit is often far
// below what the system allows this process.
void RaiseDescriptorLimit() {
    static const bool raised = [] {
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return false;
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? rlim_t{1} << 20 : limit.rlim_max;
        return setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }();
    (void)raised;
}

int AttrOf(int dirFd, const dirent& entry) {
    bool isDirectory = entry.d_type == DT_DIR;
    if (entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN) {
        struct stat st;
        isDirectory = fstatat(dirFd, entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    int attr = isDirectory ? faDirectory : faArchive;
    if (entry.d_name[0] == '.') attr |= faHidden;  // as the Windows side reports dot-files
    return attr;
}

// The next entry from the system's stream: 0, kFindNoMore or errno.
int ReadFromStream(DIR* dir, std::string& name, int& attr) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (!entry) return errno != 0 ? errno : kFindNoMore;
    name.assign(entry->d_name);
    attr = AttrOf(dirfd(dir), *entry);
    return 0;
}

// Reads the rest of the directory into memory and lets its stream go.
void ReadAheadAndClose(FindState& state) {
    std::string name;
    int attr = 0;
    int result;
    while ((result = ReadFromStream(state.dir, name, attr)) == 0) state.ahead.push_back({name, attr});
    if (result != kFindNoMore) state.aheadError = result;
    closedir(state.dir);
    state.dir = nullptr;
    state.readAhead = true;
}

// Frees one descriptor: the one of the shallowest directory open on the way
// up from `deepest` other than `keep`. False when there is none to free.
bool FreeOneDescriptor(FindState& deepest, const FindState* keep) {
    FindState* shallowest = nullptr;
    for (FindState* level = &deepest; level; level = level->parent)
        if (level != keep && level->Descriptor() >= 0) shallowest = level;
    if (!shallowest) return false;
    if (shallowest->dir) {
        ReadAheadAndClose(*shallowest);
    } else {
        close(shallowest->fd);
        shallowest->fd = -1;
    }
    return true;
}

// openat for a directory, freeing descriptors of the walk while there are
// none left. -1 with errno set on failure.
int OpenDirectoryAt(int at, const char* name, FindState* deepest, const FindState* keep) {
    for (;;) {
        const int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 || (errno != EMFILE && errno != ENFILE)) return fd;
        const int error = errno;
        if (!deepest || !FreeOneDescriptor(*deepest, keep)) {
            errno = error;
            return -1;
        }
    }
}

// A descriptor of the directory, opened anew if it gave its up: name by name
// down from the nearest enclosing directory that still holds one (or from the
// root's path), and checked to be the directory it was.
int DescriptorOf(FindState& state) {
    if (state.Descriptor() >= 0) return state.Descriptor();
    std::vector<FindState*> down;
    FindState* anchor = &state;
    for (; anchor && anchor->Descriptor() < 0; anchor = anchor->parent) down.push_back(anchor);
    const int start = anchor ? anchor->Descriptor() : AT_FDCWD;
    OwnedFd opened;
    for (auto level = down.rbegin(); level != down.rend(); ++level) {
        OwnedFd next(OpenDirectoryAt(opened.get() >= 0 ? opened.get() : start, (*level)->name.c_str(), &state, anchor));
        if (next.get() < 0) return -1;
        opened = std::move(next);
    }
    struct stat st;
    if (fstat(opened.get(), &st) != 0 || st.st_dev != state.device || st.st_ino != state.inode) {
        errno = ENOENT;  // renamed or replaced since it was listed
        return -1;
    }
    state.fd = opened.release();
    return state.fd;
}

// Reads entries until one passes the mask; 0 when rec holds it.
int ReadMatching(TSearchRec& rec) {
    FindState& state = *rec.FindHandle;
    if (state.readAhead) {
        while (state.next < state.ahead.size()) {
            AheadEntry& entry = state.ahead[state.next++];
            if (!AttrPassesMask(entry.attr, state.mask)) continue;
            rec.Name.str() = std::move(entry.name);
            rec.Attr = entry.attr;
            return 0;
        }
        return state.aheadError != 0 ? std::exchange(state.aheadError, 0) : kFindNoMore;
    }
    int result;
    while ((result = ReadFromStream(state.dir, rec.Name.str(), rec.Attr)) == 0) {
        if (AttrPassesMask(rec.Attr, state.mask)) return 0;
    }
    return result;
}

// Takes over the open directory as rec's enumeration and reads its first
// entry.
int StartEnumeration(std::unique_ptr<FindState> state, OwnedFd& fd, const struct stat& st, int attr,
                     TSearchRec& rec) {
    state->dir = fdopendir(fd.get());
    if (!state->dir) return errno;
    fd.release();  // the stream owns it now
    state->mask = attr;
    state->device = st.st_dev;
    state->inode = st.st_ino;
    rec.FindHandle = std::move(state);
    const int result = ReadMatching(rec);
    if (result != 0) FindClose(rec);
    return result;
}

}  // namespace

int FindFirst(const SysPath& path, int attr, TSearchRec& rec, NameEncoding) {
    FindClose(rec);
    RaiseDescriptorLimit();
    auto state = std::make_unique<FindState>();
    state->name = path.empty() ? std::string(".") : path.native();
    OwnedFd fd(OpenDirectoryAt(AT_FDCWD, state->name.c_str(), nullptr, nullptr));
    struct stat st;
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0) return errno;
    return StartEnumeration(std::move(state), fd, st, attr, rec);
}

int FindFirst(TSearchRec& parent, int attr, TSearchRec& rec) {
    FindClose(rec);
    if (!parent.FindHandle) return EBADF;
    FindState& outer = *parent.FindHandle;
    const int at = DescriptorOf(outer);
    if (at < 0) return errno;
    OwnedFd fd(OpenDirectoryAt(at, parent.Name.c_str(), &outer, &outer));
    struct stat st;
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0) return errno;
    for (const FindState* level = &outer; level; level = level->parent) {
        if (level->device == st.st_dev && level->inode == st.st_ino) {
            rec.LoopDepth = level->depth;
            return kFindLoop;
        }
    }
    auto state = std::make_unique<FindState>();
    state->parent = &outer;
    state->name = parent.Name.str();
    state->depth = outer.depth + 1;
    return StartEnumeration(std::move(state), fd, st, attr, rec);
}

int FindNext(TSearchRec& rec) {
    if (!rec.FindHandle) return EBADF;
    return ReadMatching(rec);
}

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }

int MaxDirectoryDepth() {
    // The walk takes about 150 bytes of stack a level; 512 leaves room for
    // less frugal builds, and 256 KiB for what runs above the walk.
    static const int depth = [] {
        constexpr rlim_t kBytesPerLevel = 512, kReserve = 256 * 1024, kMaxDepth = 1 << 24;
        rlimit limit{};
        if (getrlimit(RLIMIT_STACK, &limit) != 0) return 4096;
        if (limit.rlim_cur == RLIM_INFINITY) return static_cast<int>(kMaxDepth);
        if (limit.rlim_cur <= 2 * kReserve) return static_cast<int>(limit.rlim_cur / 2 / kBytesPerLevel);
        const rlim_t levels = (limit.rlim_cur - kReserve) / kBytesPerLevel;
        return static_cast<int>(levels < kMaxDepth ? levels : kMaxDepth);
    }();
    return depth;
}

bool DirectoryExists(const SysPath& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string SystemErrorText(int error) { return std::strerror(error); }

OsError LastOsError() { return {errno, errno}; }

AnsiString ListingText(const SysPath& path, NameEncoding) { return AnsiString(path.native()); }

std::FILE* OpenForWriting(const SysPath& path) { return std::fopen(path.c_str(), "wb"); }

void AppendListingName(std::string& out, const AnsiString& name, NameEncoding encoding) {
    if (encoding == NameEncoding::kUtf8)
        AppendUtf8Replacing(out, name.c_str(), name.str().size());
    else
        AppendUtf8AsCp1251(out, name.c_str(), name.str().size());
}

void SetBinaryMode(std::FILE*) {}
