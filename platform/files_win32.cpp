// Win32 twin of the directory enumeration.
//
// The file system is reached only through the wide API and the real UTF-16
// names, in the \\?\ form, so no length limit but the system's own (32,767
// characters) applies and a name the ANSI code page cannot hold still opens
// its own directory, never a look-alike. A directory's path is its parent's
// with the entry's real name appended.
//
// Entries are read a batch at a time. The listing shows names as the ANSI API
// would give them: each entry's name is made 8-bit with the system's default
// conversion as it is read, best-fit look-alikes and '?' included.
//
// With read-ahead, worker threads open and read the subdirectories the walk
// will enter next (read_ahead.h); the walk's own steps are the same either way.
//
// Loops can only come from reparse points (junctions, symbolic links), so the
// file IDs that detect them are only looked up when the walk meets one; the
// workers leave reparse points to the walk.
#include "files.h"
#include "read_ahead.h"
#include "wide_text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>
#include <vector>

const char PathDelim = '\\';
extern const char kExtensionStops[] = ".\\:";

namespace {

struct FileId {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const FileId& other) const {
        return volume == other.volume && high == other.high && low == other.low;
    }
};

// An entry read: its name (in the walk's encoding) lies in the directory's
// name store, a subdirectory's real name in its store of wide names.
struct Entry {
    std::uint32_t nameOffset = 0;
    std::uint32_t nameLength = 0;
    std::uint32_t wideOffset = 0;  // directories only
    std::uint32_t wideLength = 0;
    DWORD attr = 0;
    bool dotOrDotDot = false;
    int child = -1;  // a scheduled subdirectory's place in the directory's subdirectories
};

// Entries a batch: what a worker reads ahead of the walk.
constexpr std::size_t kBatchEntries = 512;

// The read-ahead's budget: directories read ahead and bytes held for them.
constexpr std::size_t kMaxDirectoriesAhead = 512;
constexpr std::size_t kMaxBytesAhead = 4 * 1024 * 1024;

// Enumeration results are "0 or non-zero": never let a failure read as 0, and
// tell "nothing (more) there" from "cannot read".
int FindError() {
    const DWORD error = GetLastError();
    if (error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND) return kFindNoMore;
    return error != 0 ? static_cast<int>(error) : kFindNoMore;
}

// One directory of the walk: the root, one the walk is in, or a subdirectory
// scheduled or read ahead.
class WinDirectory final : public AheadDirectory, public std::enable_shared_from_this<WinDirectory> {
public:
    WinDirectory(std::shared_ptr<WinDirectory> parentDirectory, std::uint32_t ordinal, std::wstring ownName,
                 NameEncoding encoding, ReadAhead* scheduler)
        : AheadDirectory(parentDirectory.get(), ordinal),
          parent(std::move(parentDirectory)),
          name(std::move(ownName)),
          names(encoding),
          readAhead(scheduler) {}
    ~WinDirectory() override { CloseSearch(); }

    // The directory's path, separator included: the root's with each name
    // on the way down appended.
    std::wstring Path() const {
        std::size_t length = 0;
        for (const WinDirectory* level = this; level; level = level->parent.get()) length += level->OwnLength();
        std::wstring path(length, L'\\');
        for (const WinDirectory* level = this; level; level = level->parent.get()) {
            length -= level->OwnLength();
            path.replace(length, level->name.size(), level->name);
        }
        return path;
    }
    // The root's name ends with its separator; the others get one.
    std::size_t OwnLength() const { return name.size() + (parent ? 1 : 0); }

    // Opens the search; 0, or what FindError says.
    int Open() {
        const std::wstring pattern = Path() + L'*';
        // Basic information only (no 8.3 names asked for) and large fetches:
        // the fastest enumeration the system offers.
        search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                  FIND_FIRST_EX_LARGE_FETCH);
        if (search == INVALID_HANDLE_VALUE) return FindError();
        pending = true;
        return 0;
    }

    // Reads the next batch of entries, appending them; returns the bytes the
    // entries held take. Sets atEnd after the last, readError when reading
    // fails.
    std::size_t ReadBatch() {
        thread_local std::string converted;  // one name at a time, before it joins the store
        std::vector<std::shared_ptr<AheadDirectory>> scheduled;
        const bool schedule = readAhead && Depth() + 1 < MaxDirectoryDepth();
        for (std::size_t count = 0; count < kBatchEntries; ++count) {
            if (!pending && !FindNextFileW(search, &data)) {
                const int error = FindError();
                if (error != kFindNoMore) readError = error;
                atEnd = true;
                CloseSearch();
                break;
            }
            pending = false;
            Entry& entry = entries.emplace_back();
            const std::size_t length = std::wcslen(data.cFileName);
            entry.attr = data.dwFileAttributes;
            entry.dotOrDotDot = std::wcscmp(data.cFileName, L".") == 0 || std::wcscmp(data.cFileName, L"..") == 0;
            if (names == NameEncoding::kUtf8)
                AssignUtf8FromWide(converted, data.cFileName, length);
            else
                AssignAnsiFromWide(converted, data.cFileName, length);
            entry.nameOffset = static_cast<std::uint32_t>(text.size());
            entry.nameLength = static_cast<std::uint32_t>(converted.size());
            text += converted;
            const std::uint32_t ordinal = read++;
            if (!(entry.attr & FILE_ATTRIBUTE_DIRECTORY) || entry.dotOrDotDot) continue;
            entry.wideOffset = static_cast<std::uint32_t>(wideNames.size());
            entry.wideLength = static_cast<std::uint32_t>(length);
            wideNames.append(data.cFileName, length);
            // A reparse point may lead back up the tree: the walk checks it
            // and opens it itself.
            if (schedule && !(entry.attr & FILE_ATTRIBUTE_REPARSE_POINT)) {
                entry.child = static_cast<int>(subdirectories.size());
                subdirectories.push_back(std::make_shared<WinDirectory>(
                    shared_from_this(), ordinal, std::wstring(data.cFileName, length), names, readAhead));
                scheduled.push_back(subdirectories.back());
            }
        }
        if (!scheduled.empty()) readAhead->Schedule(scheduled);
        return HeldBytes();
    }

    ReadResult ReadAheadOfWalk() override {
        if (Open() != 0) return {};  // the walk opens it again and reports why not
        return {true, ReadBatch()};
    }

    std::size_t HeldBytes() const {
        return entries.capacity() * sizeof(Entry) + text.capacity() + wideNames.capacity() * sizeof(wchar_t) +
               subdirectories.size() * (sizeof(WinDirectory) + 2 * sizeof(void*) + 64);
    }

    void Forget() override {
        DropEntries();
        CloseSearch();
    }
    void DropEntries() override {
        std::vector<Entry>().swap(entries);
        std::string().swap(text);
        std::wstring().swap(wideNames);
        std::vector<std::shared_ptr<WinDirectory>>().swap(subdirectories);
    }

    void CloseSearch() {
        if (search != INVALID_HANDLE_VALUE) ::FindClose(search);
        search = INVALID_HANDLE_VALUE;
    }

    const std::shared_ptr<WinDirectory> parent;  // the enclosing directory; null at the walk's root
    const std::wstring name;  // the root: its \\?\ path, separator included; others: the name in the parent
    const NameEncoding names;
    ReadAhead* const readAhead;  // schedules the subdirectories met; null without read-ahead
    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data;
    bool pending = false;  // data holds an entry not yet taken
    std::vector<Entry> entries;
    std::string text;        // the entries' names in the walk's encoding
    std::wstring wideNames;  // the subdirectories' real names
    std::vector<std::shared_ptr<WinDirectory>> subdirectories;  // scheduled, as the entries name them
    std::size_t next = 0;    // the next of `entries` to hand out
    std::uint32_t read = 0;  // entries read so far: the next one's ordinal
    bool atEnd = false;
    int readError = 0;       // a read error, reported after the entries read before it
    // The walk's own: the directory's file ID, looked up when a reparse point
    // below it needs it.
    enum class Id { kUnknown, kKnown, kUnavailable } idState = Id::kUnknown;
    FileId id;
};

}  // namespace

struct FindState {
    std::shared_ptr<ReadAhead> readAhead;  // shared by every enumeration of the walk; null without
    std::shared_ptr<WinDirectory> directory;
    int mask = faAnyFile;
    const Entry* current = nullptr;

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

bool TSearchRec::IsDotOrDotDot() const { return FindHandle && FindHandle->current && FindHandle->current->dotOrDotDot; }

namespace {

// The path in the form that lifts the MAX_PATH limit: absolute, and behind
// \\?\ (or \\?\UNC\ for a network path). A path already in that form, or a
// device path, is kept as it is.
std::wstring ExtendedPath(const std::wstring& path) {
    if (path.empty()) return path;
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0) return full;
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// The identity of the directory at path, following links; false when it
// cannot be read.
bool IdOf(const std::wstring& path, FileId& id) {
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(handle, &info) != FALSE;
    CloseHandle(handle);
    if (ok) id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return ok;
}

// The open directory, on the way up from parent, that path leads back to;
// null when it leads elsewhere. Each directory's ID is looked up once, the
// first time a reparse point below it needs it.
const WinDirectory* OpenAncestorWithSameId(WinDirectory& parent, const std::wstring& path) {
    FileId target;
    if (!IdOf(path, target)) return nullptr;  // the enumeration will tell why
    for (WinDirectory* level = &parent; level; level = level->parent.get()) {
        if (level->idState == WinDirectory::Id::kUnknown)
            level->idState = IdOf(level->Path(), level->id) ? WinDirectory::Id::kKnown : WinDirectory::Id::kUnavailable;
        if (level->idState == WinDirectory::Id::kKnown && level->id == target) return level;
    }
    return nullptr;
}

// Hands out entries until one passes the mask; 0 when rec holds it.
int ReadMatching(TSearchRec& rec) {
    FindState& state = *rec.FindHandle;
    WinDirectory& directory = *state.directory;
    for (;;) {
        while (directory.next < directory.entries.size()) {
            const Entry& entry = directory.entries[directory.next++];
            if (!AttrPassesMask(static_cast<int>(entry.attr), state.mask)) continue;
            state.current = &entry;
            rec.Name.str().assign(directory.text, entry.nameOffset, entry.nameLength);
            rec.Attr = static_cast<int>(entry.attr);
            return 0;
        }
        state.current = nullptr;
        if (directory.atEnd) return directory.readError != 0 ? std::exchange(directory.readError, 0) : kFindNoMore;
        // Every entry held was handed out: the next batch takes their place.
        directory.entries.clear();
        directory.text.clear();
        directory.wideNames.clear();
        directory.subdirectories.clear();
        directory.next = 0;
        directory.ReadBatch();
    }
}

// Makes the directory, read ahead or opened here, rec's enumeration and
// hands out its first entry.
int StartEnumeration(const std::shared_ptr<ReadAhead>& readAhead, std::shared_ptr<WinDirectory> directory, int attr,
                     TSearchRec& rec) {
    auto state = std::make_unique<FindState>();
    state->readAhead = readAhead;
    state->directory = std::move(directory);
    state->mask = attr;
    rec.FindHandle = std::move(state);
    const int result = ReadMatching(rec);
    if (result != 0) FindClose(rec);
    return result;
}

}  // namespace

int FindFirst(const SysPath& path, int attr, TSearchRec& rec, NameEncoding names, int readAheadWorkers) {
    FindClose(rec);
    std::shared_ptr<ReadAhead> readAhead;
    if (readAheadWorkers > 0)
        readAhead = std::make_shared<ReadAhead>(readAheadWorkers, kMaxDirectoriesAhead, kMaxBytesAhead);
    auto root = std::make_shared<WinDirectory>(nullptr, 0, ExtendedPath(IncludeTrailingPathDelimiter(path).native()),
                                               names, readAhead.get());
    if (const int error = root->Open()) return error;
    return StartEnumeration(readAhead, std::move(root), attr, rec);
}

int FindFirst(TSearchRec& parent, int attr, TSearchRec& rec) {
    FindClose(rec);
    if (!parent.FindHandle || !parent.FindHandle->current) return ERROR_INVALID_HANDLE;
    FindState& outerState = *parent.FindHandle;
    WinDirectory& outer = *outerState.directory;
    const Entry& entry = *outerState.current;
    std::shared_ptr<WinDirectory> directory;
    // Taken, not shared: once the walk is done with the directory it is
    // freed, search handle and all, unless a worker still holds it.
    if (entry.child >= 0) directory = std::move(outer.subdirectories[static_cast<std::size_t>(entry.child)]);
    // A directory a worker read is open and its first entries wait.
    if (directory && outerState.readAhead && outerState.readAhead->Claim(*directory))
        return StartEnumeration(outerState.readAhead, std::move(directory), attr, rec);

    // A fresh record: whatever a worker began and left is let go. (A
    // directory never scheduled, without read-ahead or a reparse point, has
    // no record yet; its place orders nothing.)
    directory = std::make_shared<WinDirectory>(outerState.directory, directory ? directory->Ordinal() : 0,
                                               outer.wideNames.substr(entry.wideOffset, entry.wideLength),
                                               outer.names, outer.readAhead);
    if (entry.attr & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (const WinDirectory* ancestor = OpenAncestorWithSameId(outer, directory->Path())) {
            rec.LoopDepth = ancestor->Depth();
            return kFindLoop;
        }
    }
    if (const int error = directory->Open()) return error;
    return StartEnumeration(outerState.readAhead, std::move(directory), attr, rec);
}

int FindNext(TSearchRec& rec) {
    if (!rec.FindHandle) return ERROR_INVALID_HANDLE;
    return ReadMatching(rec);
}

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }

// The programs reserve 16 MiB of stack (see the build), at about 150 bytes a
// level room for far more than the 16,384 levels a 32,767-character path can
// hold.
int MaxDirectoryDepth() { return 32768; }

bool DirectoryExists(const SysPath& path) {
    if (path.empty()) return false;
    const DWORD attr = GetFileAttributesW(ExtendedPath(path.native()).c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string SystemErrorText(int error) { return AnsiFromWide(SystemMessage(error)).str(); }

OsError LastOsError() { return {errno, static_cast<int>(_doserrno)}; }

AnsiString ListingText(const SysPath& path, NameEncoding names) {
    if (names == NameEncoding::kAnsi) return AnsiFromWide(path.native());
    AnsiString text;
    AssignUtf8FromWide(text.str(), path.native().data(), path.native().size());
    return text;
}

std::FILE* OpenForWriting(const SysPath& path) { return _wfopen(ExtendedPath(path.native()).c_str(), L"wb"); }

void AppendListingName(std::string& out, const AnsiString& name, NameEncoding) { out += name.str(); }

void SetBinaryMode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

// Windows has no signals to keep off the workers.
void PrepareReadAheadThread() {}
