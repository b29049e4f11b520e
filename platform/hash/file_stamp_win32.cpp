// Win32 twin of the open file's stamp: the handle's own information.
#include "platform/hash/file_stamp.h"

#include "platform/fs/nanosecond_time.h"

#include <windows.h>

bool StampOfOpenFile(NativeFile file, FileStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(file), &info)) return false;
    const std::int64_t ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                                                         info.ftLastWriteTime.dwLowDateTime);
    stamp.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    if (!NanosecondsSince1970FromFileTime(ticks, stamp.modifiedNs)) return false;
    stamp.volume = info.dwVolumeSerialNumber;
    stamp.file = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return true;
}
