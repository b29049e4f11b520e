// Win32 twin of reading a file to hash it: GetFileInformationByHandle and
// ReadFile; the sequential hint is given when the file is opened
// (FILE_FLAG_SEQUENTIAL_SCAN), there is none for a handle already open.
#include "platform/hash/file_reading.h"

#include <windows.h>

#include <algorithm>

namespace {

HANDLE AsHandle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

bool ReadFileState(NativeFile file, FileState& state, int& error) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(AsHandle(file), &info)) {
        error = static_cast<int>(GetLastError());
        return false;
    }
    state.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    state.modified = static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                               info.ftLastWriteTime.dwLowDateTime);
    return true;
}

bool ReadSome(NativeFile file, unsigned char* bytes, std::size_t size, std::size_t& got, int& error) {
    // ReadFile takes a DWORD's worth at most.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 0x7FFFFFFF));
    DWORD count = 0;
    if (!ReadFile(AsHandle(file), bytes, wanted, &count, nullptr)) {
        error = static_cast<int>(GetLastError());
        return false;
    }
    got = count;
    return true;
}

void AdviseSequential(NativeFile) {}

void AdviseWillNeed(NativeFile, std::uint64_t) {}
