// Win32 twin of the directory enumeration.
//
// The file system is reached only through the wide API and the real UTF-16
// names, in the \\?\ form, so no length limit but the system's own (32,767
// characters) applies and a name the ANSI code page cannot hold still opens
// its own directory, never a look-alike. The walk's path lives in one UTF-16
// buffer, owned by the root's enumeration: each subdirectory's path is its
// parent's with the entry's real name appended, so building it costs one
// append per directory and no conversion.
//
// The listing shows names as the ANSI API would give them: each entry's name
// is made 8-bit with the system's default conversion, best-fit look-alikes and
// '?' included.
//
// Loops can only come from reparse points (junctions, symbolic links), so the
// file IDs that detect them are only looked up when the walk meets one.
#include "files.h"
#include "wide_text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cwchar>
#include <memory>
#include <string>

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

}  // namespace

struct FindState {
    FindState* root = this;       // owner of the path buffer
    FindState* parent = nullptr;  // the enclosing directory's enumeration; null at the root
    int depth = 0;
    int mask = faAnyFile;
    NameEncoding names = NameEncoding::kAnsi;
    HANDLE handle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data;
    std::wstring path;            // the root only: the walk's path buffer, \\?\ form
    std::size_t pathLength = 0;   // this directory's path in the buffer, separator included
    enum class Id { kUnknown, kKnown, kUnavailable } idState = Id::kUnknown;
    FileId id;

    FindState() = default;
    FindState(const FindState&) = delete;
    FindState& operator=(const FindState&) = delete;
    ~FindState() {
        if (handle != INVALID_HANDLE_VALUE) ::FindClose(handle);
    }
};

TSearchRec::TSearchRec() = default;
TSearchRec::~TSearchRec() = default;

bool TSearchRec::IsDotOrDotDot() const {
    if (!FindHandle) return false;
    const wchar_t* name = FindHandle->data.cFileName;
    return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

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

// Enumeration results are "0 or non-zero": never let a failure read as 0, and
// tell "nothing (more) there" from "cannot read".
int FindError() {
    const DWORD error = GetLastError();
    if (error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND) return kFindNoMore;
    return error != 0 ? static_cast<int>(error) : kFindNoMore;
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

// The open directory, on the way up from parent, that the path in the
// buffer leads back to; null when it leads elsewhere. Each directory's ID is
// looked up once, the first time a reparse point below it needs it.
const FindState* OpenAncestorWithSameId(FindState& parent, const std::wstring& buffer) {
    FileId target;
    if (!IdOf(buffer, target)) return nullptr;  // the enumeration will tell why
    for (FindState* level = &parent; level; level = level->parent) {
        if (level->idState == FindState::Id::kUnknown)
            level->idState = IdOf(buffer.substr(0, level->pathLength), level->id) ? FindState::Id::kKnown
                                                                                  : FindState::Id::kUnavailable;
        if (level->idState == FindState::Id::kKnown && level->id == target) return level;
    }
    return nullptr;
}

void FillRecord(TSearchRec& rec) {
    FindState& state = *rec.FindHandle;
    rec.Attr = static_cast<int>(state.data.dwFileAttributes);
    const std::size_t length = std::wcslen(state.data.cFileName);
    if (state.names == NameEncoding::kUtf8)
        AssignUtf8FromWide(rec.Name.str(), state.data.cFileName, length);
    else
        AssignAnsiFromWide(rec.Name.str(), state.data.cFileName, length);
}

// Moves past entries the mask rejects; 0 when rec holds a matching entry.
int SkipToMatching(TSearchRec& rec) {
    FindState& state = *rec.FindHandle;
    while (!AttrPassesMask(static_cast<int>(state.data.dwFileAttributes), state.mask)) {
        if (!FindNextFileW(state.handle, &state.data)) return FindError();
    }
    FillRecord(rec);
    return 0;
}

// Opens the enumeration of the directory whose path (separator included)
// ends the root's buffer, and reads its first entry.
int StartEnumeration(std::unique_ptr<FindState> state, int attr, TSearchRec& rec) {
    std::wstring& buffer = state->root->path;
    buffer += L'*';
    // Basic information only (no 8.3 names asked for) and large fetches: the
    // fastest enumeration the system offers.
    state->handle = FindFirstFileExW(buffer.c_str(), FindExInfoBasic, &state->data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    buffer.pop_back();
    if (state->handle == INVALID_HANDLE_VALUE) return FindError();
    state->mask = attr;
    rec.FindHandle = std::move(state);
    const int result = SkipToMatching(rec);
    if (result != 0) FindClose(rec);
    return result;
}

}  // namespace

int FindFirst(const SysPath& path, int attr, TSearchRec& rec, NameEncoding names) {
    FindClose(rec);
    auto state = std::make_unique<FindState>();
    state->names = names;
    state->path = ExtendedPath(IncludeTrailingPathDelimiter(path).native());
    state->pathLength = state->path.size();
    return StartEnumeration(std::move(state), attr, rec);
}

int FindFirst(TSearchRec& parent, int attr, TSearchRec& rec) {
    FindClose(rec);
    if (!parent.FindHandle) return ERROR_INVALID_HANDLE;
    FindState& outer = *parent.FindHandle;
    std::wstring& buffer = outer.root->path;
    buffer.resize(outer.pathLength);
    buffer += outer.data.cFileName;
    buffer += L'\\';
    if (outer.data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (const FindState* ancestor = OpenAncestorWithSameId(outer, buffer)) {
            rec.LoopDepth = ancestor->depth;
            return kFindLoop;
        }
    }
    auto state = std::make_unique<FindState>();
    state->root = outer.root;
    state->parent = &outer;
    state->names = outer.names;
    state->depth = outer.depth + 1;
    state->pathLength = buffer.size();
    return StartEnumeration(std::move(state), attr, rec);
}

int FindNext(TSearchRec& rec) {
    if (!rec.FindHandle) return ERROR_INVALID_HANDLE;
    if (!FindNextFileW(rec.FindHandle->handle, &rec.FindHandle->data)) return FindError();
    return SkipToMatching(rec);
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
