// Win32 twin of the listing's file: opened by its UTF-16 name, in the form
// that lifts MAX_PATH, written in binary mode; a temporary file made beside
// the target and moved over it with MoveFileExW.
#include "platform/fs/extended_path_win32.h"
#include "platform/fs/output_file.h"

#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace output_file {

namespace {

std::FILE* OpenDirectly(const SysPath& path) { return _wfopen(ExtendedPath(path.native()).c_str(), L"wb"); }

// Whether the existing file at the path is one to replace: a plain disk
// file that may be written. Links, devices and read-only files are written
// (or refused) as named.
bool IsReplaceable(const std::wstring& path, DWORD attributes) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) return false;
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return disk;
}

// Whether the folder (extended, ending in '\\') lies in the tree, or is it.
bool Inside(const std::wstring& folder, const SysPath& tree) {
    if (tree.empty()) return false;
    std::wstring top = ExtendedPath(tree.native());
    if (top.empty() || top.back() != L'\\') top += L'\\';
    return folder.size() >= top.size() &&
           CompareStringOrdinal(folder.c_str(), static_cast<int>(top.size()), top.c_str(), static_cast<int>(top.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace

std::FILE* Open(const SysPath& path, const SysPath& listedTree, SysPath* target, SysPath* temporary) {
    const std::wstring full = ExtendedPath(path.native());
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES ? !IsReplaceable(full, attributes)
                                              : GetLastError() != ERROR_FILE_NOT_FOUND)
        return OpenDirectly(path);
    const std::size_t slash = full.rfind(L'\\');
    if (slash == std::wstring::npos || Inside(full.substr(0, slash + 1), listedTree)) return OpenDirectly(path);
    static unsigned counter = 0;
    HANDLE file = INVALID_HANDLE_VALUE;
    std::wstring name;
    for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        name = full.substr(0, slash + 1) + L".tembrel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++counter) + L".tmp";
        file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    // A folder that takes no new file: the file itself, as before.
    if (file == INVALID_HANDLE_VALUE) return OpenDirectly(path);
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    std::FILE* stream = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (!stream) {
        if (fd >= 0) _close(fd);
        else CloseHandle(file);
        DeleteFileW(name.c_str());
        errno = EIO;
        return nullptr;
    }
    *target = SysPath(full);
    *temporary = SysPath(name);
    return stream;
}

bool Replace(const SysPath& temporary, const SysPath& target) {
    if (MoveFileExW(temporary.native().c_str(), target.native().c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    _doserrno = GetLastError();
    errno = _doserrno == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}

void Remove(const SysPath& temporary) {
    const DWORD error = GetLastError();
    DeleteFileW(temporary.native().c_str());
    SetLastError(error);
}

}  // namespace output_file

void SetBinaryMode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }
