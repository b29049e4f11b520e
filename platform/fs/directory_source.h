#pragma once
// What each system gives the walk (walk/): opening a directory, reading its
// entries a batch at a time, and telling which directory it is. The twins
// are directory_posix.cpp and directory_win32.cpp; everything that is the
// same on both is the walk's, which this layer knows nothing of.
//
// Each call here is a system call or a few, on objects that the calling
// thread alone holds at the time: the walk's thread, or a read-ahead worker
// running a request the walk handed it.
#include "platform/fs/entry_attributes.h"
#include "platform/fs/sys_path.h"
#include "platform/text/name_encoding.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An open directory: a descriptor (POSIX) or a search handle (Windows).
struct SysDirectory;
struct SysDirectoryCloser {
    void operator()(SysDirectory* directory) const noexcept;
};
using SysDirectoryPtr = std::unique_ptr<SysDirectory, SysDirectoryCloser>;

// Which directory this is, whatever name led to it: device and inode on
// POSIX, volume serial number and file index on Windows.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity& other) const { return volume == other.volume && file == other.file; }
};
struct FileIdentityHash {
    std::size_t operator()(const FileIdentity& id) const noexcept {
        return static_cast<std::size_t>(id.file * 0x9E3779B97F4A7C15ull ^ id.volume);
    }
};

// One entry read. Its names lie in the batch's stores.
struct BatchEntry {
    std::uint32_t nameOffset = 0;  // in names: as the listing spells it, in the walk's encoding
    std::uint32_t nameLength = 0;
    std::uint32_t realOffset = 0;  // in realNames: the system's own name, directories only (unless all asked for)
    std::uint32_t realLength = 0;
    int attr = 0;                  // the system's attribute bits (faDirectory and the rest)
    bool dotOrDotDot = false;      // "." or "..", by the system's own name
    bool mayLeadBack = false;      // a directory that may be one open higher up (a link)
    // POSIX, links not followed: a symbolic link, listed as itself. Its
    // target lies in targets (where asked for), or linkError says why it
    // could not be read.
    bool link = false;
    int linkError = 0;
    std::uint32_t targetOffset = 0;
    std::uint32_t targetLength = 0;
    // With details asked for: the size in bytes and the last-write time in
    // seconds since 1970 (UTC), or the error that kept them from being read.
    int detailsError = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    // With the details, the same time in nanoseconds since 1970 (to the
    // step the system keeps), and the entry's identity where the same read
    // gives it (identified; POSIX: the stat, not following a link unless
    // links are followed). Not identified either where the time has no
    // count of nanoseconds (nanosecond_time.h): it is 0 then.
    std::int64_t modifiedNs = 0;
    FileIdentity identity;
    bool identified = false;
};

// Entries read from one directory, their names kept together: a batch costs
// a few allocations, not one a name.
struct EntryBatch {
    std::vector<BatchEntry> entries;
    std::string names;
    SysString realNames;
    std::string targets;  // the links' targets, as the system gives them

    void Clear() {
        entries.clear();
        names.clear();
        realNames.clear();
        targets.clear();
    }
    std::size_t HeldBytes() const {
        return entries.capacity() * sizeof(BatchEntry) + names.capacity() +
               realNames.capacity() * sizeof(SysString::value_type) + targets.capacity();
    }
};

// How subdirectories are reached: by their full path where the enumeration
// holds no handle to open them relative to (Windows), or relative to their
// parent's open directory (POSIX).
extern const bool kOpensByPath;

// True where names are the file system's own bytes (POSIX, usually UTF-8),
// false where the enumeration gives them in the walk's encoding (Windows).
extern const bool kNamesAreBytes;

// Where a directory is: a path alone (the root, and every directory where
// kOpensByPath), or a name in an open parent.
struct DirectoryAddress {
    const SysDirectory* parent = nullptr;
    SysString path;
};

// How a directory's entries are to be read.
struct ReadOptions {
    NameEncoding names = NameEncoding::kAnsi;  // the encoding names come in
    // POSIX: a symbolic link to a directory is one (Windows: always). When
    // false, a subdirectory is opened so that no link is followed: a name
    // swapped for a link after it was read fails to open.
    bool followLinks = true;
    bool linkTargets = false;  // POSIX, links not followed: each link's target is read, and its own size kept
    bool allRealNames = false; // every entry's real name is kept, not only directories'
    bool details = false;      // each entry's size and last-write time are read too
    // With the details, each entry's identity as well (BatchEntry::identified).
    // POSIX: the same stat gives it. Windows: the directory is read through
    // a handle of its own, whose listing holds each entry's file index.
    bool identities = false;
};

// Opens the directory for reading its entries: 0, or the system's error.
// Where the identity comes with the open at no extra cost (POSIX), it is set
// and identified is made true.
int OpenDirectory(const DirectoryAddress& address, const ReadOptions& options, SysDirectoryPtr& out,
                  FileIdentity& identity, bool& identified);

// Orders two entries of a batch by their real names, as a sort by name does:
// by their bytes (POSIX, the names as read) or UTF-16 code units (Windows,
// the real names kept with allRealNames), compared as numbers.
bool RealNameLess(const EntryBatch& batch, const BatchEntry& a, const BatchEntry& b);

// What a file in the open directory is opened relative to: its descriptor
// (POSIX), or -1 where files are opened by their full path (Windows).
std::intptr_t FileOpeningHandle(const SysDirectory& directory);

// Appends the directory's next entries to batch until the directory ends or
// the batch's names take `bytes`: 0 when more may follow, kEntriesEnd after
// the last, or the system's error.
int ReadEntries(SysDirectory& directory, EntryBatch& batch, std::size_t bytes);

// The identity of the directory at a full path, links followed: where the
// open gave none. False when it cannot be read.
bool IdentityAtPath(const SysString& path, FileIdentity& identity);

// The error a directory reopened by name gets when it is no longer the
// directory it was (renamed or replaced since).
extern const int kDirectoryReplacedError;

// True when the error says the process holds too many open files.
bool IsOutOfHandles(int error);

// How many directories a walk may hold open at once, read-ahead included.
std::size_t DirectoryHandleLimit();

// Called first on each read-ahead worker thread: on POSIX it keeps the stop
// signals for the walk's own thread.
void PrepareReadAheadThread();

// The walk's root as directories are opened from it: on Windows its full
// \\?\ path with a separator, on POSIX the path as given ("." for none).
SysString RootPath(const SysPath& path);
