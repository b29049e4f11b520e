// Win32 twin of the open file's stamp: the handle's own information.
#include "platform/hash/file_stamp.h"

#include "platform/fs/extended_path_win32.h"
#include "platform/fs/nanosecond_time.h"

#include <windows.h>

namespace {

bool StampOf(const BY_HANDLE_FILE_INFORMATION& info, FileStamp& stamp) {
    const std::int64_t ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                                                         info.ftLastWriteTime.dwLowDateTime);
    stamp.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    if (!NanosecondsSince1970FromFileTime(ticks, stamp.modifiedNs)) return false;
    stamp.volume = info.dwVolumeSerialNumber;
    stamp.file = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return true;
}

}  // namespace

bool StampOfOpenFile(NativeFile file, FileStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(file), &info)) return false;
    return StampOf(info, stamp);
}

bool OwnStampOfListedFile(const SysString& path, bool followLink, FileStamp& stamp) {
    const HANDLE handle = CreateFileW(ExtendedPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool told = GetFileInformationByHandle(handle, &info) != FALSE;
    CloseHandle(handle);
    // A reparse point opened as itself tells the link's own stamp, not that
    // of the file read through it; a folder is no file to take digests of.
    if (!told || (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) return false;
    return StampOf(info, stamp);
}
