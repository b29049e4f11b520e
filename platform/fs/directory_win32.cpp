// Win32 twin of the directory source.
//
// The file system is reached only through the wide API and the real UTF-16
// names, in the \\?\ form, so no length limit but the system's own (32,767
// characters) applies and a name the ANSI code page cannot hold still opens
// its own directory, never a look-alike. The enumeration holds no handle a
// subdirectory could be opened relative to: directories are opened by their
// full path, which the walk keeps.
//
// The listing shows names as the ANSI API would give them: each entry's name
// is made 8-bit with the system's default conversion as it is read, best-fit
// look-alikes and '?' included.
//
// Loops can only come from reparse points (junctions, symbolic links), so
// only they are marked as leading back, and identities are looked up by path
// only for them and the directories above them.
#include "platform/fs/directory_source.h"
#include "platform/fs/entry_attributes.h"
#include "platform/fs/extended_path_win32.h"
#include "platform/text/wide_text.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <memory>

struct SysDirectory {
    HANDLE search = INVALID_HANDLE_VALUE;
    ReadOptions options;
    WIN32_FIND_DATAW data;
    bool pending = false;  // data holds an entry not yet taken
};

void SysDirectoryCloser::operator()(SysDirectory* directory) const noexcept {
    const std::unique_ptr<SysDirectory> owned(directory);
    if (owned->search != INVALID_HANDLE_VALUE) ::FindClose(owned->search);
}

const bool kNamesAreBytes = false;
const bool kOpensByPath = true;
const int kDirectoryReplacedError = ERROR_PATH_NOT_FOUND;

namespace {

// Enumeration results are "0 or non-zero": never let a failure read as 0, and
// tell "nothing (more) there" from "cannot read".
int FindError() {
    const DWORD error = GetLastError();
    if (error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND) return kEntriesEnd;
    return error != 0 ? static_cast<int>(error) : kEntriesEnd;
}

// A file time (100 ns since 1601, UTC) in whole seconds since 1970, rounded
// down as a truncated second is.
std::int64_t SecondsSince1970(const FILETIME& time) {
    const std::int64_t ticks =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
    constexpr std::int64_t kTicksPerSecond = 10000000, kSecondsFrom1601To1970 = 11644473600;
    const std::int64_t seconds = ticks / kTicksPerSecond - (ticks % kTicksPerSecond < 0 ? 1 : 0);
    return seconds - kSecondsFrom1601To1970;
}

}  // namespace

namespace {

std::int64_t NanosecondsSince1970(const FILETIME& time) {
    constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;
    const auto ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
    return (ticks - kTicksFrom1601To1970) * 100;
}

}  // namespace

SysString RootPath(const SysPath& path) { return ExtendedPath(IncludeTrailingPathDelimiter(path).native()); }

int OpenDirectory(const DirectoryAddress& address, const ReadOptions& options, SysDirectoryPtr& out, FileIdentity&,
                  bool& identified) {
    identified = false;
    const std::wstring pattern = address.path + L'*';
    auto made = std::make_unique<SysDirectory>();
    made->options = options;
    // Basic information only (no 8.3 names asked for) and large fetches:
    // the fastest enumeration the system offers.
    made->search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &made->data, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
    if (made->search == INVALID_HANDLE_VALUE) return FindError();
    made->pending = true;
    out.reset(made.release());
    return 0;
}

std::intptr_t FileOpeningHandle(const SysDirectory&) { return -1; }

int ReadEntries(SysDirectory& directory, EntryBatch& batch, std::size_t bytes) {
    thread_local std::string converted;  // one name at a time, before it joins the store
    while (batch.names.size() + batch.entries.size() * sizeof(BatchEntry) < bytes) {
        if (!directory.pending && !FindNextFileW(directory.search, &directory.data)) return FindError();
        directory.pending = false;
        const WIN32_FIND_DATAW& data = directory.data;
        const std::size_t length = std::wcslen(data.cFileName);
        BatchEntry& entry = batch.entries.emplace_back();
        entry.attr = static_cast<int>(data.dwFileAttributes);
        // The details come with the enumeration, at no extra call.
        entry.size = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
        entry.modified = SecondsSince1970(data.ftLastWriteTime);
        entry.modifiedNs = NanosecondsSince1970(data.ftLastWriteTime);
        entry.dotOrDotDot = std::wcscmp(data.cFileName, L".") == 0 || std::wcscmp(data.cFileName, L"..") == 0;
        if (directory.options.names == NameEncoding::kUtf8)
            AssignUtf8FromWide(converted, data.cFileName, length);
        else
            AssignAnsiFromWide(converted, data.cFileName, length);
        entry.nameOffset = static_cast<std::uint32_t>(batch.names.size());
        entry.nameLength = static_cast<std::uint32_t>(converted.size());
        batch.names += converted;
        const bool subdirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !entry.dotOrDotDot;
        if (!subdirectory && !directory.options.allRealNames) continue;
        entry.mayLeadBack = subdirectory && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entry.realOffset = static_cast<std::uint32_t>(batch.realNames.size());
        entry.realLength = static_cast<std::uint32_t>(length);
        batch.realNames.append(data.cFileName, length);
    }
    return 0;
}

bool RealNameLess(const EntryBatch& batch, const BatchEntry& a, const BatchEntry& b) {
    // Code units as numbers, as a byte-wise sort of the same names in UTF-8
    // orders them within the Basic Multilingual Plane.
    const wchar_t* names = batch.realNames.data();
    return std::lexicographical_compare(names + a.realOffset, names + a.realOffset + a.realLength,
                                        names + b.realOffset, names + b.realOffset + b.realLength,
                                        [](wchar_t x, wchar_t y) { return static_cast<std::uint16_t>(x) < static_cast<std::uint16_t>(y); });
}

bool IdentityAtPath(const SysString& path, FileIdentity& identity) {
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(handle, &info) != FALSE;
    CloseHandle(handle);
    if (ok)
        identity = {info.dwVolumeSerialNumber,
                    (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return ok;
}

bool IsOutOfHandles(int error) { return error == ERROR_TOO_MANY_OPEN_FILES; }

// Handles are not scarce on Windows, and a directory read to its end holds
// none: the limit is only a bound.
std::size_t DirectoryHandleLimit() { return 1 << 16; }

// The programs reserve 16 MiB of stack (see the build), at about 150 bytes a
// level room for far more than the 16,384 levels a 32,767-character path can
// hold.
int MaxDirectoryDepth() { return 32768; }

// Windows has no signals to keep off the workers.
void PrepareReadAheadThread() {}
