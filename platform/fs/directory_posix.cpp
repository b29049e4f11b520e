// POSIX twin of the directory source.
//
// Names are bytes and are used as they are. A subdirectory is opened
// relative to its parent's descriptor (openat), so no path is resolved twice
// and PATH_MAX does not limit the depth. Entries are read with getdents64,
// many a system call. The directory bit comes from the entry type the system
// reports; only entries of unknown type, and links where links are followed,
// cost a stat. Followed, a link to a directory is walked like one and a
// broken link is a file; not followed (as tembrel-list does by default), a
// link is never a directory, whatever it leads to, and is marked as a link,
// and a subdirectory is opened with O_NOFOLLOW: a directory swapped for a
// link after its parent was read fails to open ("Not a directory") instead
// of leading elsewhere.
#include "platform/fs/directory_source.h"
#include "platform/fs/nanosecond_time.h"
#include "platform/fs/entry_attributes.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

struct SysDirectory {
    int fd = -1;
    ReadOptions options;
};

void SysDirectoryCloser::operator()(SysDirectory* directory) const noexcept {
    const std::unique_ptr<SysDirectory> owned(directory);
    if (owned->fd >= 0) close(owned->fd);
}

const bool kNamesAreBytes = true;
const bool kOpensByPath = false;
const int kDirectoryReplacedError = ENOENT;

namespace {

// One getdents64 call reads into a buffer this large.
constexpr std::size_t kReadBufferBytes = 32 * 1024;

// Deep trees need one descriptor a level; the soft limit is often far below
// what the system allows this process. Returns the limit in force.
rlim_t RaiseDescriptorLimit() {
    static const rlim_t limit = [] {
        rlimit limits{};
        if (getrlimit(RLIMIT_NOFILE, &limits) != 0) return rlim_t{1024};
        if (limits.rlim_cur < limits.rlim_max) {
            const rlim_t wanted = limits.rlim_max == RLIM_INFINITY ? rlim_t{1} << 20 : limits.rlim_max;
            rlimit raised = limits;
            raised.rlim_cur = wanted;
            if (setrlimit(RLIMIT_NOFILE, &raised) == 0) return wanted;
        }
        return limits.rlim_cur;
    }();
    return limit;
}

// What the entry is, from the type the system reports: only links (when
// followed) and entries of unknown type cost a stat. Unless links are
// followed, a link is not a directory whatever it leads to, and link says
// it is one.
bool IsDirectory(int dirFd, unsigned char type, const char* name, bool followLinks, bool& link) {
    link = false;
    if ((type != DT_LNK || !followLinks) && type != DT_UNKNOWN) {
        link = type == DT_LNK;
        return type == DT_DIR;
    }
    struct stat st;
    if (fstatat(dirFd, name, &st, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return false;
    link = !followLinks && S_ISLNK(st.st_mode);
    return S_ISDIR(st.st_mode);
}

// Appends the link's target to the batch's targets: 0, or the system's error.
int ReadLinkTarget(int dirFd, const char* name, EntryBatch& batch, BatchEntry& entry) {
    thread_local std::vector<char> target(PATH_MAX);
    for (;;) {
        const ssize_t got = readlinkat(dirFd, name, target.data(), target.size());
        if (got < 0) return errno;
        if (static_cast<std::size_t>(got) < target.size()) {
            entry.targetOffset = static_cast<std::uint32_t>(batch.targets.size());
            entry.targetLength = static_cast<std::uint32_t>(got);
            batch.targets.append(target.data(), static_cast<std::size_t>(got));
            return 0;
        }
        // Perhaps cut short: file systems other than Linux's own may hold longer.
        target.resize(target.size() * 2);
    }
}

int AttrOf(bool isDirectory) { return isDirectory ? faDirectory : faArchive; }

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

SysString RootPath(const SysPath& path) { return path.empty() ? SysString(".") : path.native(); }

int OpenDirectory(const DirectoryAddress& address, const ReadOptions& options, SysDirectoryPtr& out,
                  FileIdentity& identity, bool& identified) {
    const int at = address.parent ? address.parent->fd : AT_FDCWD;
    // The root is followed wherever its path leads: the user named it.
    const int noFollow = address.parent && !options.followLinks ? O_NOFOLLOW : 0;
    const int fd = openat(at, address.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow);
    if (fd < 0) return errno;
    auto made = std::make_unique<SysDirectory>();
    made->fd = fd;
    made->options = options;
    SysDirectoryPtr opened(made.release());
    struct stat st;
    if (fstat(fd, &st) != 0) return errno;
    identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    identified = true;
    out = std::move(opened);
    return 0;
}

std::intptr_t FileOpeningHandle(const SysDirectory& directory) { return directory.fd; }

int ReadEntries(SysDirectory& directory, EntryBatch& batch, std::size_t bytes) {
    thread_local std::vector<char> buffer(kReadBufferBytes);
    while (batch.names.size() + batch.targets.size() + batch.entries.size() * sizeof(BatchEntry) < bytes) {
        const ssize_t got = getdents64(directory.fd, buffer.data(), buffer.size());
        if (got == 0) return kEntriesEnd;
        if (got < 0) return errno;
        for (std::size_t offset = 0; offset < static_cast<std::size_t>(got);) {
            const auto* raw = reinterpret_cast<const dirent64*>(buffer.data() + offset);
            offset += raw->d_reclen;
            const std::size_t length = std::strlen(raw->d_name);
            BatchEntry& entry = batch.entries.emplace_back();
            entry.nameOffset = static_cast<std::uint32_t>(batch.names.size());
            entry.nameLength = static_cast<std::uint32_t>(length);
            batch.names.append(raw->d_name, length);
            const ReadOptions& options = directory.options;
            const bool followLinks = options.followLinks;
            bool link = false;
            struct stat st;
            if (!options.details) {
                entry.attr = AttrOf(IsDirectory(directory.fd, raw->d_type, raw->d_name, followLinks, link));
            } else if (fstatat(directory.fd, raw->d_name, &st, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) == 0) {
                // The one stat gives the kind as well: no second look at a link.
                link = !followLinks && S_ISLNK(st.st_mode);
                entry.attr = AttrOf(S_ISDIR(st.st_mode));
                // A link told apart is given its own size; otherwise only a
                // regular file has one.
                const bool sized = S_ISREG(st.st_mode) || (link && options.linkTargets);
                entry.size = sized ? static_cast<std::uint64_t>(st.st_size) : 0;
                entry.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec);
                entry.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
                entry.identified = NanosecondsSince1970(entry.modified, st.st_mtim.tv_nsec, entry.modifiedNs);
            } else {
                entry.detailsError = errno;
                entry.attr = AttrOf(IsDirectory(directory.fd, raw->d_type, raw->d_name, followLinks, link));
            }
            entry.link = link;
            if (link && options.linkTargets) entry.linkError = ReadLinkTarget(directory.fd, raw->d_name, batch, entry);
            entry.dotOrDotDot = IsDotOrDotDot(raw->d_name);
            const bool subdirectory = (entry.attr & faDirectory) && !entry.dotOrDotDot;
            if (!subdirectory && !directory.options.allRealNames) continue;
            // Any directory may be one higher up: a link or a bind mount.
            entry.mayLeadBack = subdirectory;
            entry.realOffset = static_cast<std::uint32_t>(batch.realNames.size());
            entry.realLength = static_cast<std::uint32_t>(length);
            batch.realNames.append(raw->d_name, length);
        }
    }
    return 0;
}

bool RealNameLess(const EntryBatch& batch, const BatchEntry& a, const BatchEntry& b) {
    const int order = std::memcmp(batch.names.data() + a.nameOffset, batch.names.data() + b.nameOffset,
                                  a.nameLength < b.nameLength ? a.nameLength : b.nameLength);
    return order != 0 ? order < 0 : a.nameLength < b.nameLength;
}

bool IdentityAtPath(const SysString& path, FileIdentity& identity) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

bool IsOutOfHandles(int error) { return error == EMFILE || error == ENFILE; }

std::size_t DirectoryHandleLimit() {
    // Room for what else the process has open: the standard streams, the
    // listing, a terminal.
    const rlim_t limit = RaiseDescriptorLimit();
    const rlim_t reserve = limit > 128 ? 64 : limit / 2;
    return static_cast<std::size_t>(limit - reserve);
}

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

void PrepareReadAheadThread() {
    // Workers allocate the batches the walk frees: with a heap of their own
    // each (the C library's arenas), every worker's would keep pages of what
    // the walk has long let go. One heap for all; set before the worker's
    // first allocation.
    mallopt(M_ARENA_MAX, 1);
    // Stop signals are the walk's: they must interrupt its thread, not find
    // a worker.
    sigset_t signals;
    sigfillset(&signals);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&signals, fault);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}
