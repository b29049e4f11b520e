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
#include "platform/fs/nanosecond_time.h"
#include "platform/text/wide_text.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <string>
#include <memory>
#include <vector>

struct SysDirectory {
    HANDLE search = INVALID_HANDLE_VALUE;
    ReadOptions options;
    WIN32_FIND_DATAW data;
    bool pending = false;  // data holds an entry not yet taken
    // With identities asked for, the directory's own handle instead of a
    // search: its listing is read a buffer at a time, each entry with its
    // file index; volume is the directory's volume serial number, every
    // entry's but a mount point's (a directory, never reused).
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::uint64_t volume = 0;
    std::vector<unsigned char> listed;  // FILE_ID_BOTH_DIR_INFO records
    std::size_t next = 0;               // the next record's offset in listed
    bool listedMore = false;            // listed holds records not yet taken
};

void SysDirectoryCloser::operator()(SysDirectory* directory) const noexcept {
    const std::unique_ptr<SysDirectory> owned(directory);
    if (owned->search != INVALID_HANDLE_VALUE) ::FindClose(owned->search);
    if (owned->handle != INVALID_HANDLE_VALUE) ::CloseHandle(owned->handle);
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

// A buffer of the directory's listing read at once through its handle.
constexpr std::size_t kListingBufferBytes = 64 * 1024;

// A file time in nanoseconds since 1970: false where it does not fit.
bool NanosecondsOf(const FILETIME& time, std::int64_t& out) {
    const auto ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
    return NanosecondsSince1970FromFileTime(ticks, out);
}

}  // namespace

SysString RootPath(const SysPath& path) { return ExtendedPath(IncludeTrailingPathDelimiter(path).native()); }

int OpenDirectory(const DirectoryAddress& address, const ReadOptions& options, SysDirectoryPtr& out, FileIdentity&,
                  bool& identified) {
    identified = false;
    const std::wstring pattern = address.path + L'*';
    auto made = std::make_unique<SysDirectory>();
    made->options = options;
    if (options.details && options.identities) {
        made->handle = CreateFileW(address.path.c_str(), FILE_LIST_DIRECTORY,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        BY_HANDLE_FILE_INFORMATION info;
        if (made->handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(made->handle, &info)) {
            const DWORD error = GetLastError();
            if (made->handle != INVALID_HANDLE_VALUE) CloseHandle(made->handle);
            return error != 0 ? static_cast<int>(error) : ERROR_ACCESS_DENIED;
        }
        made->volume = info.dwVolumeSerialNumber;
        made->listed.resize(kListingBufferBytes);
        out.reset(made.release());
        return 0;
    }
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

namespace {

// One entry as either way of reading gives it. The details come with the
// enumeration, at no extra call.
BatchEntry& AddEntry(const SysDirectory& directory, EntryBatch& batch, const wchar_t* name, std::size_t length,
                     DWORD attributes, std::uint64_t size, const FILETIME& written) {
    thread_local std::string converted;  // one name at a time, before it joins the store
    BatchEntry& entry = batch.entries.emplace_back();
    entry.attr = static_cast<int>(attributes);
    entry.size = size;
    entry.modified = SecondsSince1970(written);
    (void)NanosecondsOf(written, entry.modifiedNs);  // 0 where it does not fit
    entry.dotOrDotDot = (length == 1 && name[0] == L'.') || (length == 2 && name[0] == L'.' && name[1] == L'.');
    if (directory.options.names == NameEncoding::kUtf8)
        AssignUtf8FromWide(converted, name, length);
    else
        AssignAnsiFromWide(converted, name, length);
    entry.nameOffset = static_cast<std::uint32_t>(batch.names.size());
    entry.nameLength = static_cast<std::uint32_t>(converted.size());
    batch.names += converted;
    const bool subdirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) && !entry.dotOrDotDot;
    if (!subdirectory && !directory.options.allRealNames) return entry;
    entry.mayLeadBack = subdirectory && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.realOffset = static_cast<std::uint32_t>(batch.realNames.size());
    entry.realLength = static_cast<std::uint32_t>(length);
    batch.realNames.append(name, length);
    return entry;
}

FILETIME AsFileTime(const LARGE_INTEGER& time) {
    FILETIME made;
    made.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(time.QuadPart) & 0xFFFFFFFF);
    made.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(time.QuadPart) >> 32);
    return made;
}

// Through the directory's own handle: the entries with their file indexes.
int ReadIdentifiedEntries(SysDirectory& directory, EntryBatch& batch, std::size_t bytes) {
    while (batch.names.size() + batch.entries.size() * sizeof(BatchEntry) < bytes) {
        if (!directory.listedMore) {
            if (!GetFileInformationByHandleEx(directory.handle, FileIdBothDirectoryInfo, directory.listed.data(),
                                              static_cast<DWORD>(directory.listed.size())))
                return FindError();
            directory.next = 0;
            directory.listedMore = true;
        }
        FILE_ID_BOTH_DIR_INFO record;
        const unsigned char* at = directory.listed.data() + directory.next;
        std::memcpy(&record, at, sizeof record);
        const std::size_t length = record.FileNameLength / sizeof(wchar_t);
        thread_local std::wstring name;  // the record's name, aligned and whole
        name.resize(length);
        std::memcpy(&name[0], at + offsetof(FILE_ID_BOTH_DIR_INFO, FileName), length * sizeof(wchar_t));
        BatchEntry& entry = AddEntry(directory, batch, name.c_str(), length, record.FileAttributes,
                                     static_cast<std::uint64_t>(record.EndOfFile.QuadPart), AsFileTime(record.LastWriteTime));
        entry.identity = {directory.volume, static_cast<std::uint64_t>(record.FileId.QuadPart)};
        // Only an entry whose time is told exactly may be taken as unchanged.
        entry.identified = NanosecondsOf(AsFileTime(record.LastWriteTime), entry.modifiedNs);
        if (record.NextEntryOffset == 0) directory.listedMore = false;
        else directory.next += record.NextEntryOffset;
    }
    return 0;
}

}  // namespace

int ReadEntries(SysDirectory& directory, EntryBatch& batch, std::size_t bytes) {
    if (directory.handle != INVALID_HANDLE_VALUE) return ReadIdentifiedEntries(directory, batch, bytes);
    while (batch.names.size() + batch.entries.size() * sizeof(BatchEntry) < bytes) {
        if (!directory.pending && !FindNextFileW(directory.search, &directory.data)) return FindError();
        directory.pending = false;
        const WIN32_FIND_DATAW& data = directory.data;
        AddEntry(directory, batch, data.cFileName, std::wcslen(data.cFileName), data.dwFileAttributes,
                 static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow, data.ftLastWriteTime);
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
