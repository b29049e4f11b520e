// POSIX twin of the directory enumeration.
//
// Names are bytes and are used as they are. Each subdirectory is opened
// relative to its parent's descriptor (openat), so no path is resolved twice
// and PATH_MAX does not limit the depth. Entries are read a batch at a time
// (getdents64, one system call for many entries). The directory bit comes
// from the entry type the system reports; only links and entries of unknown
// type cost a stat, which follows the link, so a link to a directory is
// walked like one and a broken link is a file.
//
// With read-ahead, worker threads open and read the subdirectories the walk
// will enter next (read_ahead.h); the walk's own steps are the same either way.
//
// Every open directory holds a descriptor. When the process runs out of them
// (a very deep tree, a low limit), the shallowest open directory gives its up:
// the rest of its entries is read into memory and its descriptor is closed.
// When the walk later needs it again to open a further subdirectory, it is
// opened anew, name by name from the nearest directory that still holds one,
// and checked to be the same directory. So memory, not the descriptor limit,
// bounds the depth.
#include "files.h"
#include "cp1251.h"
#include "read_ahead.h"
#include "utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

class PosixDirectory;

// An entry read: its name lies in the directory's name store. The names of a
// batch are kept together, so reading a batch costs a few allocations, not
// one a name, and whichever thread frees them frees few.
struct Entry {
    std::uint32_t nameOffset = 0;
    std::uint32_t nameLength = 0;
    int attr = 0;
    int child = -1;  // a scheduled subdirectory's place in the directory's subdirectories
};

// A batch is what one getdents64 call gives into a buffer of this size. A
// worker reads ahead until its entries take as much (usually the whole
// directory); the walk reads the rest, a batch at a time, as it comes to it.
constexpr std::size_t kBatchBytes = 32 * 1024;

// The read-ahead's budget: directories read ahead and bytes held for them.
// Each holds a descriptor, so at most a quarter of the process's go to them.
constexpr std::size_t kMaxDirectoriesAhead = 512;
constexpr std::size_t kMaxBytesAhead = 4 * 1024 * 1024;

// One directory of the walk: the root, one the walk is in, or a subdirectory
// scheduled or read ahead.
class PosixDirectory final : public AheadDirectory, public std::enable_shared_from_this<PosixDirectory> {
public:
    PosixDirectory(std::shared_ptr<PosixDirectory> parentDirectory, std::uint32_t ordinal, std::string ownName,
                   ReadAhead* scheduler)
        : AheadDirectory(parentDirectory.get(), ordinal),
          parent(std::move(parentDirectory)),
          name(std::move(ownName)),
          readAhead(scheduler) {}
    ~PosixDirectory() override {
        if (fd >= 0) close(fd);
    }

    ReadResult ReadAheadOfWalk() override;
    std::size_t HeldBytes() const {
        return entries.capacity() * sizeof(Entry) + names.capacity() +
               subdirectories.size() * (sizeof(PosixDirectory) + 2 * sizeof(void*) + 32);
    }
    void Forget() override {
        DropEntries();
        if (fd >= 0) close(fd);
        fd = -1;
    }
    void DropEntries() override {
        std::vector<Entry>().swap(entries);
        std::string().swap(names);
        std::vector<std::shared_ptr<PosixDirectory>>().swap(subdirectories);
    }

    // Reads the next batch of entries, appending them; returns the bytes
    // the entries held take. Sets atEnd after the last, readError when
    // reading fails. A directory read to its end without a subdirectory
    // needs its descriptor no more: it is closed at once.
    std::size_t ReadBatch();

    const std::shared_ptr<PosixDirectory> parent;  // the enclosing directory; null at the walk's root
    const std::string name;                        // the root: its path as given; others: the name in the parent
    ReadAhead* const readAhead;                    // schedules the subdirectories met; null without read-ahead
    dev_t device = 0;
    ino_t inode = 0;
    int fd = -1;  // -1 once given up to free a descriptor
    std::vector<Entry> entries;
    std::string names;        // the entries' names, each ended by a NUL
    std::vector<std::shared_ptr<PosixDirectory>> subdirectories;  // scheduled, as the entries name them
    std::size_t next = 0;     // the next of `entries` to hand out
    std::uint32_t read = 0;   // entries read so far: the next one's ordinal
    bool atEnd = false;
    bool hasSubdirectories = false;
    int readError = 0;        // a read error, reported after the entries read before it
};

}  // namespace

struct FindState {
    std::shared_ptr<ReadAhead> readAhead;  // shared by every enumeration of the walk; null without
    std::shared_ptr<PosixDirectory> directory;
    int mask = faAnyFile;

    FindState() = default;
    FindState(const FindState&) = delete;
    FindState& operator=(const FindState&) = delete;
    ~FindState() {
        // The subdirectories refer back to their parent: the entries are let
        // go here, so nothing holds the directory in a circle.
        if (directory) directory->DropEntries();
    }
};

TSearchRec::TSearchRec() = default;
TSearchRec::~TSearchRec() = default;

namespace {

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

bool TSearchRec::IsDotOrDotDot() const { return ::IsDotOrDotDot(Name.c_str()); }

namespace {

// Deep trees need one descriptor per level; the soft limit is often far
// below what the system allows this process. Returns the limit in force.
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

int AttrOf(int dirFd, unsigned char type, const char* name) {
    bool isDirectory = type == DT_DIR;
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat st;
        isDirectory = fstatat(dirFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    int attr = isDirectory ? faDirectory : faArchive;
    if (name[0] == '.') attr |= faHidden;  // as the Windows side reports dot-files
    return attr;
}

}  // namespace

std::size_t PosixDirectory::ReadBatch() {
    thread_local std::vector<char> buffer(kBatchBytes);
    const ssize_t got = getdents64(fd, buffer.data(), buffer.size());
    if (got <= 0) {
        if (got < 0) readError = errno;
        atEnd = true;
        if (!hasSubdirectories) {
            close(fd);
            fd = -1;
        }
        return HeldBytes();
    }
    std::vector<std::shared_ptr<AheadDirectory>> scheduled;
    const bool schedule = readAhead && Depth() + 1 < MaxDirectoryDepth();
    for (std::size_t offset = 0; offset < static_cast<std::size_t>(got);) {
        const auto* raw = reinterpret_cast<const dirent64*>(buffer.data() + offset);
        offset += raw->d_reclen;
        const std::size_t length = std::strlen(raw->d_name);
        Entry& entry = entries.emplace_back();
        entry.nameOffset = static_cast<std::uint32_t>(names.size());
        entry.nameLength = static_cast<std::uint32_t>(length);
        names.append(raw->d_name, length + 1);
        entry.attr = AttrOf(fd, raw->d_type, raw->d_name);
        const std::uint32_t ordinal = read++;
        if (!(entry.attr & faDirectory) || IsDotOrDotDot(raw->d_name)) continue;
        hasSubdirectories = true;
        if (schedule) {
            entry.child = static_cast<int>(subdirectories.size());
            subdirectories.push_back(
                std::make_shared<PosixDirectory>(shared_from_this(), ordinal, std::string(raw->d_name, length), readAhead));
            scheduled.push_back(subdirectories.back());
        }
    }
    if (!scheduled.empty()) readAhead->Schedule(scheduled);
    return HeldBytes();
}

namespace {

// Whether the directory with this identity is `from` or one above it; the
// first such is put in ancestor.
bool IsOpenAbove(const PosixDirectory* from, const struct stat& st, const PosixDirectory** ancestor) {
    for (const PosixDirectory* level = from; level; level = level->parent.get()) {
        if (level->device == st.st_dev && level->inode == st.st_ino) {
            if (ancestor) *ancestor = level;
            return true;
        }
    }
    return false;
}

}  // namespace

AheadDirectory::ReadResult PosixDirectory::ReadAheadOfWalk() {
    // The parent's descriptor stays as it is while a worker reads: the walk
    // pauses read-ahead before it gives one up or opens one anew.
    if (parent->fd < 0) return {};
    OwnedFd opened(openat(parent->fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (opened.get() < 0 || fstat(opened.get(), &st) != 0 || IsOpenAbove(parent.get(), st, nullptr)) return {};
    device = st.st_dev;
    inode = st.st_ino;
    fd = opened.release();
    // Usually the whole directory: then the walk makes no call for it at all.
    std::size_t bytes = 0;
    while (!atEnd && bytes < kBatchBytes) bytes = ReadBatch();
    return {true, bytes};
}

namespace {

// Reads the rest of the directory into memory and lets its descriptor go.
void ReadAllAndClose(PosixDirectory& directory) {
    while (!directory.atEnd) directory.ReadBatch();
    if (directory.fd >= 0) close(directory.fd);
    directory.fd = -1;
}

// Frees one descriptor: the one of the shallowest directory open on the way
// up from `deepest` other than `keep`. False when there is none to free.
bool FreeOneDescriptor(PosixDirectory& deepest, const PosixDirectory* keep) {
    PosixDirectory* shallowest = nullptr;
    for (PosixDirectory* level = &deepest; level; level = level->parent.get())
        if (level != keep && level->fd >= 0) shallowest = level;
    if (!shallowest) return false;
    if (shallowest->atEnd) {
        close(shallowest->fd);
        shallowest->fd = -1;
    } else {
        ReadAllAndClose(*shallowest);
    }
    return true;
}

// openat for a directory, freeing descriptors of the walk while there are
// none left, and at last those read-ahead holds. -1 with errno set on
// failure.
int OpenDirectoryAt(int at, const char* name, PosixDirectory* deepest, const PosixDirectory* keep) {
    const auto open = [&] { return openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC); };
    int fd = open();
    if (fd >= 0 || (errno != EMFILE && errno != ENFILE) || !deepest) return fd;
    // The workers are held off until the open is done, so a descriptor freed
    // here is the walk's to take.
    const ReadAhead::Pause pause(deepest->readAhead);
    bool readAheadGivenUp = false;
    for (;;) {
        const int error = errno;
        if (!FreeOneDescriptor(*deepest, keep)) {
            if (!deepest->readAhead || readAheadGivenUp) {
                errno = error;
                return -1;
            }
            deepest->readAhead->GiveUp();
            readAheadGivenUp = true;
        }
        fd = open();
        if (fd >= 0 || (errno != EMFILE && errno != ENFILE)) return fd;
    }
}

// A descriptor of the directory, opened anew if it gave its up: name by name
// down from the nearest enclosing directory that still holds one (or from the
// root's path), and checked to be the directory it was.
int DescriptorOf(PosixDirectory& directory) {
    if (directory.fd >= 0) return directory.fd;
    const ReadAhead::Pause pause(directory.readAhead);
    std::vector<PosixDirectory*> down;
    PosixDirectory* anchor = &directory;
    for (; anchor && anchor->fd < 0; anchor = anchor->parent.get()) down.push_back(anchor);
    const int start = anchor ? anchor->fd : AT_FDCWD;
    OwnedFd opened;
    for (auto level = down.rbegin(); level != down.rend(); ++level) {
        OwnedFd next(
            OpenDirectoryAt(opened.get() >= 0 ? opened.get() : start, (*level)->name.c_str(), &directory, anchor));
        if (next.get() < 0) return -1;
        opened = std::move(next);
    }
    struct stat st;
    if (fstat(opened.get(), &st) != 0 || st.st_dev != directory.device || st.st_ino != directory.inode) {
        errno = ENOENT;  // renamed or replaced since it was listed
        return -1;
    }
    directory.fd = opened.release();
    return directory.fd;
}

// Hands out entries until one passes the mask; 0 when rec holds it.
int ReadMatching(TSearchRec& rec) {
    FindState& state = *rec.FindHandle;
    PosixDirectory& directory = *state.directory;
    for (;;) {
        while (directory.next < directory.entries.size()) {
            const Entry& entry = directory.entries[directory.next++];
            if (!AttrPassesMask(entry.attr, state.mask)) continue;
            rec.Name.str().assign(directory.names, entry.nameOffset, entry.nameLength);
            rec.Attr = entry.attr;
            return 0;
        }
        if (directory.atEnd) return directory.readError != 0 ? std::exchange(directory.readError, 0) : kFindNoMore;
        // Every entry held was handed out: the next batch takes their place.
        directory.entries.clear();
        directory.names.clear();
        directory.subdirectories.clear();
        directory.next = 0;
        directory.ReadBatch();
    }
}

// Makes the directory, read ahead or opened here, rec's enumeration and
// hands out its first entry.
int StartEnumeration(const std::shared_ptr<ReadAhead>& readAhead, std::shared_ptr<PosixDirectory> directory,
                     int attr, TSearchRec& rec) {
    auto state = std::make_unique<FindState>();
    state->readAhead = readAhead;
    state->directory = std::move(directory);
    state->mask = attr;
    rec.FindHandle = std::move(state);
    const int result = ReadMatching(rec);
    if (result != 0) FindClose(rec);
    return result;
}

// Gives the open directory to its record.
void Adopt(PosixDirectory& directory, OwnedFd& fd, const struct stat& st) {
    directory.device = st.st_dev;
    directory.inode = st.st_ino;
    directory.fd = fd.release();
}

}  // namespace

int FindFirst(const SysPath& path, int attr, TSearchRec& rec, NameEncoding, int readAheadWorkers) {
    FindClose(rec);
    const rlim_t descriptors = RaiseDescriptorLimit();
    std::string name = path.empty() ? std::string(".") : path.native();
    OwnedFd fd(OpenDirectoryAt(AT_FDCWD, name.c_str(), nullptr, nullptr));
    struct stat st;
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0) return errno;
    std::shared_ptr<ReadAhead> readAhead;
    if (readAheadWorkers > 0) {
        const std::size_t maxDirectories =
            std::max<std::size_t>(1, std::min<rlim_t>(kMaxDirectoriesAhead, descriptors / 4));
        readAhead = std::make_shared<ReadAhead>(readAheadWorkers, maxDirectories, kMaxBytesAhead);
    }
    auto root = std::make_shared<PosixDirectory>(nullptr, 0, std::move(name), readAhead.get());
    Adopt(*root, fd, st);
    return StartEnumeration(readAhead, std::move(root), attr, rec);
}

int FindFirst(TSearchRec& parent, int attr, TSearchRec& rec) {
    FindClose(rec);
    if (!parent.FindHandle) return EBADF;
    FindState& outerState = *parent.FindHandle;
    PosixDirectory& outer = *outerState.directory;
    std::shared_ptr<PosixDirectory> directory;
    if (outer.next > 0 && outer.next <= outer.entries.size() && outer.entries[outer.next - 1].child >= 0)
        // Taken, not shared: once the walk is done with the directory it is
        // freed, descriptor and all, unless a worker still holds it.
        directory = std::move(outer.subdirectories[static_cast<std::size_t>(outer.entries[outer.next - 1].child)]);
    // A directory a worker read is open, no loop, and its first entries wait.
    if (directory && outerState.readAhead && outerState.readAhead->Claim(*directory))
        return StartEnumeration(outerState.readAhead, std::move(directory), attr, rec);

    const int at = DescriptorOf(outer);
    if (at < 0) return errno;
    OwnedFd fd(OpenDirectoryAt(at, parent.Name.c_str(), &outer, &outer));
    struct stat st;
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0) return errno;
    const PosixDirectory* ancestor = nullptr;
    if (IsOpenAbove(&outer, st, &ancestor)) {
        rec.LoopDepth = ancestor->Depth();
        return kFindLoop;
    }
    // A fresh record: whatever a worker began and left is let go. (A
    // directory never scheduled, as without read-ahead, has no record yet;
    // its place orders nothing.)
    directory = std::make_shared<PosixDirectory>(outerState.directory, directory ? directory->Ordinal() : 0,
                                                 parent.Name.str(), outer.readAhead);
    Adopt(*directory, fd, st);
    return StartEnumeration(outerState.readAhead, std::move(directory), attr, rec);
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

void PrepareReadAheadThread() {
    // Stop signals are the walk's: they must interrupt its thread, not find
    // a worker.
    sigset_t signals;
    sigfillset(&signals);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&signals, fault);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}
