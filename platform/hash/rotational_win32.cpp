// Win32 twin of rotational detection: the seek penalty that the disk under
// the file's volume reports (IOCTL_STORAGE_QUERY_PROPERTY).
#include "platform/hash/rotational.h"

#include <windows.h>

#include <winioctl.h>

#include <string>

namespace {

HANDLE AsHandle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }

// The file's volume as a device path to open ("\\?\Volume{…}" or
// "\\.\C:"), empty when the system does not say.
std::wstring VolumeDevice(HANDLE file) {
    wchar_t path[MAX_PATH * 2];
    const DWORD capacity = static_cast<DWORD>(sizeof path / sizeof path[0]);
    DWORD length = GetFinalPathNameByHandleW(file, path, capacity, VOLUME_NAME_GUID);
    if (length > 0 && length < capacity) {
        const std::wstring text(path, length);
        const std::wstring::size_type end = text.find(L'}');
        if (text.compare(0, 10, L"\\\\?\\Volume") == 0 && end != std::wstring::npos) return text.substr(0, end + 1);
    }
    length = GetFinalPathNameByHandleW(file, path, capacity, VOLUME_NAME_DOS);
    if (length >= 6 && length < capacity) {
        const std::wstring text(path, length);
        // "\\?\C:\…"
        if (text.compare(0, 4, L"\\\\?\\") == 0 && text[5] == L':') return L"\\\\.\\" + text.substr(4, 2);
    }
    return std::wstring();
}

}  // namespace

bool IsOnRotationalDevice(NativeFile file) {
    // NoNativeFile is also the value of the process's own pseudo-handle.
    if (file == NoNativeFile) return false;
    const std::wstring device = VolumeDevice(AsHandle(file));
    if (device.empty()) return false;
    // No access rights: the query needs none, and so needs no elevation.
    const HANDLE volume = CreateFileW(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (volume == INVALID_HANDLE_VALUE) return false;
    const OwnedFile owned(reinterpret_cast<NativeFile>(volume));
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_SEEK_PENALTY_DESCRIPTOR penalty{};
    DWORD returned = 0;
    const BOOL answered = DeviceIoControl(volume, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &penalty,
                                          sizeof penalty, &returned, nullptr);
    return answered && returned >= sizeof penalty && penalty.IncursSeekPenalty;
}
