/*
 * Opens the path for writing attributes only, directories included, and sets the last-write time;
 * the null pointers keep the creation and access times.
 */
#include "file_times.h"

#include <windows.h>

bool SetModified(const SysPath& path, std::int64_t seconds) {
    const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // FILETIME counts 100 ns ticks from 1601, so seconds = 0 gives 116444736000000000.
    const std::uint64_t ticks = static_cast<std::uint64_t>((seconds + 11644473600) * 10000000);
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    const bool set = SetFileTime(file, nullptr, nullptr, &time) != FALSE;
    CloseHandle(file);
    return set;
}
