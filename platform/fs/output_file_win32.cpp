// Win32 twin of the listing's file: opened by its UTF-16 name, in the form
// that lifts MAX_PATH, written in binary mode; a new file made beside the
// target and put in its place with ReplaceFileW (which keeps the target's
// attributes and its own access list) or, for a new target, MoveFileExW.
// Whether the listed tree holds the folder is decided by identity (volume
// serial number and file index), so another spelling of either path (a
// short name, another drive letter for the same place) cannot hide it.
#include "platform/fs/extended_path_win32.h"
#include "platform/fs/output_file.h"

#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct output_file::Replacement {
    // The target's folder, held so that it cannot be moved or removed
    // before the new file is in place: the rename goes by paths.
    HANDLE folder = INVALID_HANDLE_VALUE;
    HANDLE file = INVALID_HANDLE_VALUE;  // the new file, until it is put in place: it can be removed by it
    std::wstring temporary;              // its full name
    std::wstring target;
    bool exists = false;
    DWORD attributes = 0;  // the target's, where it exists
};

namespace output_file {

namespace {

std::FILE* OpenDirectly(const SysPath& path) { return _wfopen(ExtendedPath(path.native()).c_str(), L"wb"); }

// The identity of what path names, links followed; false when it cannot be
// read.
bool Identity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool read = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    return read;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// Whether the existing file at the path is one to replace: a plain disk
// file that may be written and has no other name. Links, devices, read-only
// files and files with other names (hard links, which all see a file
// written in place) are written (or refused) as named.
bool IsReplaceable(const std::wstring& path, DWORD attributes) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) return false;
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool replaceable = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                             info.nNumberOfLinks <= 1;
    CloseHandle(file);
    return replaceable;
}

// The folder's path as the system resolves it (long names, the drive a
// substituted one stands for), or the path as given where it cannot say.
std::wstring FinalPath(const std::wstring& folder) {
    const HANDLE handle = CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return folder;
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD length = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length < buffer.size()) break;
        buffer.resize(length + 1);
    }
    CloseHandle(handle);
    if (length == 0 || length >= buffer.size()) return folder;
    return std::wstring(buffer.data(), length);
}

// Whether the tree is the folder (extended, ending in '\\') or one of its
// ancestors, by identity: the folder's resolved path is walked up, and each
// folder on the way compared with the tree.
bool Inside(const std::wstring& folder, const SysPath& tree) {
    BY_HANDLE_FILE_INFORMATION top;
    if (tree.empty() || !Identity(ExtendedPath(tree.native()), top)) return false;
    std::wstring at = FinalPath(folder);
    // \\?\ and what follows it up to the first separator (a drive, or UNC)
    // is never a folder of its own.
    constexpr std::size_t kPrefix = 4;
    for (int level = 0; level < 32768; ++level) {
        BY_HANDLE_FILE_INFORMATION here;
        if (Identity(at, here) && SameFile(here, top)) return true;
        std::wstring up = at;
        if (!up.empty() && up.back() == L'\\') up.pop_back();
        const std::size_t slash = up.rfind(L'\\');
        if (slash == std::wstring::npos || slash < kPrefix) return false;
        up.resize(slash);
        if (up.back() == L':') up += L'\\';
        if (up == at) return false;
        at = std::move(up);
    }
    return false;
}

// Whether the folder (a handle to it) can hold a name this long; where its
// volume cannot say, the creating will.
bool NameFits(HANDLE folder, std::size_t length) {
    DWORD longest = 0;
    if (!GetVolumeInformationByHandleW(folder, nullptr, 0, nullptr, &longest, nullptr, nullptr, 0) || longest == 0)
        return true;
    return length <= longest;
}

}  // namespace

std::FILE* Open(const SysPath& path, const SysPath& listedTree, ReplacementPtr* replacement) {
    const std::wstring full = ExtendedPath(path.native());
    const DWORD attributes = GetFileAttributesW(full.c_str());
    // A name the folder cannot hold, a folder that is not there: opening the
    // path says so now, before any walking.
    if (attributes != INVALID_FILE_ATTRIBUTES ? !IsReplaceable(full, attributes)
                                              : GetLastError() != ERROR_FILE_NOT_FOUND)
        return OpenDirectly(path);
    const std::size_t slash = full.rfind(L'\\');
    // The new file has a name the walk could list: a folder in the tree
    // gets the file named written directly, listed under its own name.
    if (slash == std::wstring::npos || Inside(full.substr(0, slash + 1), listedTree)) return OpenDirectly(path);
    ReplacementPtr made(std::make_unique<Replacement>().release());
    // Held without leave to delete: neither renamed nor removed meanwhile.
    made->folder = CreateFileW(full.substr(0, slash + 1).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (made->folder == INVALID_HANDLE_VALUE) return OpenDirectly(path);
    // A name the folder cannot hold fails now, not when it is renamed to.
    if (!NameFits(made->folder, full.size() - slash - 1)) {
        _doserrno = ERROR_FILENAME_EXCED_RANGE;
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        errno = ENAMETOOLONG;
        return nullptr;
    }
    made->target = full;
    made->exists = attributes != INVALID_FILE_ATTRIBUTES;
    made->attributes = made->exists ? attributes : 0;
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 16 && made->file == INVALID_HANDLE_VALUE; ++attempt) {
        made->temporary = full.substr(0, slash + 1) + L".tembrel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++counter) + L".tmp";
        made->file = CreateFileW(made->temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (made->file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    // A folder that takes no new file: the file itself, as before.
    if (made->file == INVALID_HANDLE_VALUE) {
        made->temporary.clear();
        return OpenDirectly(path);
    }
    // The stream gets a handle of its own; the replacement keeps the first,
    // by which the file is removed wherever its folder has gone.
    HANDLE streamHandle = INVALID_HANDLE_VALUE;
    const HANDLE process = GetCurrentProcess();
    int fd = -1;
    if (DuplicateHandle(process, made->file, process, &streamHandle, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        fd = _open_osfhandle(reinterpret_cast<intptr_t>(streamHandle), _O_WRONLY | _O_BINARY);
        if (fd < 0) CloseHandle(streamHandle);
    }
    std::FILE* stream = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (!stream) {
        if (fd >= 0) _close(fd);
        made.reset();
        errno = EIO;
        return nullptr;
    }
    *replacement = std::move(made);
    return stream;
}

bool Replace(Replacement& replacement) {
    // Closed first: the replacing opens the file by its name.
    CloseHandle(std::exchange(replacement.file, INVALID_HANDLE_VALUE));
    bool replaced = false;
    if (replacement.exists) {
        // ReplaceFileW keeps the target's attributes and access list on
        // Windows; the attributes are set beforehand too, for systems whose
        // ReplaceFileW does not.
        constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if (replacement.attributes & kKept)
            SetFileAttributesW(replacement.temporary.c_str(), replacement.attributes & kKept);
        replaced = ReplaceFileW(replacement.target.c_str(), replacement.temporary.c_str(), nullptr,
                                REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    }
    // A target removed since the run began is made anew.
    if (!replaced && (!replacement.exists || GetLastError() == ERROR_FILE_NOT_FOUND)) {
        replaced = MoveFileExW(replacement.temporary.c_str(), replacement.target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    }
    if (replaced) {
        replacement.temporary.clear();
        return true;
    }
    _doserrno = GetLastError();
    errno = _doserrno == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}

void ReplacementCloser::operator()(Replacement* replacement) const noexcept {
    const std::unique_ptr<Replacement> owned(replacement);
    const DWORD error = GetLastError();
    const int errnoValue = errno;
    const unsigned long dosError = _doserrno;
    if (owned->file != INVALID_HANDLE_VALUE) {
        // Removed through its own handle, wherever it is by now.
        FILE_DISPOSITION_INFO remove{};
        remove.DeleteFile = TRUE;
        if (!SetFileInformationByHandle(owned->file, FileDispositionInfo, &remove, sizeof remove) &&
            !owned->temporary.empty())
            DeleteFileW(owned->temporary.c_str());
        CloseHandle(owned->file);
    } else if (!owned->temporary.empty()) {
        DeleteFileW(owned->temporary.c_str());
    }
    if (owned->folder != INVALID_HANDLE_VALUE) CloseHandle(owned->folder);
    errno = errnoValue;
    _doserrno = dosError;
    SetLastError(error);
}

}  // namespace output_file

void SetBinaryMode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }
