/*
 * Gets the handle from CreateFileW, which opens a directory only with FILE_FLAG_BACKUP_SEMANTICS.
 */
#include "test_handles.h"

#include <windows.h>

OwnedFile OpenDirectoryHandle(const SysPath& dir) {
    const HANDLE handle = CreateFileW(dir.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return OwnedFile(reinterpret_cast<NativeFile>(handle));
}
