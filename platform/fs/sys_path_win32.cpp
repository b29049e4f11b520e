// Win32 twin of the path helpers: UTF-16 names, reached in the \\?\ form.
#include "platform/fs/extended_path_win32.h"
#include "platform/fs/sys_path.h"

#include <windows.h>

const char PathDelim = '\\';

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
