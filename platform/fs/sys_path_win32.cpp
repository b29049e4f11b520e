// Win32 twin of the path helpers: UTF-16 names, reached in the \\?\ form.
#include "platform/fs/extended_path_win32.h"
#include "platform/fs/sys_path.h"

#include <windows.h>

const char PathDelim = '\\';

namespace {

// The full path as the system resolves it; the path itself when it cannot.
std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Full-path resolution drops the trailing dots and spaces of the last name,
// which would lead to a look-alike ("data." to "data"): such a name is put
// back as typed behind its resolved folder. Empty when there is none.
std::wstring FullPathKeepingTheLastName(const std::wstring& path) {
    std::size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1])) --end;
    if (end == 0 || (path[end - 1] != L'.' && path[end - 1] != L' ')) return std::wstring();
    std::size_t start = end;
    while (start > 0 && !IsSeparator(path[start - 1]) && !(start == 2 && path[1] == L':')) --start;
    const std::wstring name = path.substr(start, end - start);
    if (name.find_first_not_of(L". ") == std::wstring::npos) return std::wstring();  // ".", ".." and the like
    std::wstring folder = FullPath(start == 0 ? std::wstring(L".") : path.substr(0, start));
    if (folder.empty() || !IsSeparator(folder.back())) folder += L'\\';
    return folder + name + (end < path.size() ? L"\\" : L"");
}

}  // namespace

std::wstring ExtendedPath(const std::wstring& path) {
    if (path.empty()) return path;
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
    std::wstring full = FullPathKeepingTheLastName(path);
    if (full.empty()) full = FullPath(path);
    if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0) return full;
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool DirectoryExists(const SysPath& path) {
    if (path.empty()) return false;
    const DWORD attr = GetFileAttributesW(ExtendedPath(path.native()).c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int DirectoryError(const SysPath& path) {
    if (path.empty()) return ERROR_PATH_NOT_FOUND;
    const DWORD attr = GetFileAttributesW(ExtendedPath(path.native()).c_str());
    if (attr == INVALID_FILE_ATTRIBUTES) return static_cast<int>(GetLastError());
    return (attr & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ERROR_DIRECTORY;
}

bool MeansNoSuchDirectory(int error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY ||
           error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH || error == ERROR_BAD_PATHNAME;
}
