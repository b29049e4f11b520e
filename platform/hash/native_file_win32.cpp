// Win32 twin of the open file: a HANDLE, opened for sequential reading.
#include "platform/hash/native_file.h"
#include "platform/fs/extended_path_win32.h"

#include <windows.h>

namespace {

HANDLE AsHandle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

void OwnedFile::Close() noexcept {
    if (IsOpen()) CloseHandle(AsHandle(file_));
}

OwnedFile OpenFileForHashing(const SysPath& path, int& error) {
    const HANDLE handle = CreateFileW(ExtendedPath(path.wstring()).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(GetLastError());
        return OwnedFile();
    }
    OwnedFile file(reinterpret_cast<NativeFile>(handle));
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        error = ERROR_INVALID_PARAMETER;
        return OwnedFile();
    }
    error = 0;
    return file;
}

OwnedFile OpenFileForHashingAt(NativeFile, const SysString& name, bool, int& error) {
    // Files are opened by their full path here: the walk holds no directory
    // handle to open them relative to.
    return OpenFileForHashing(SysPath(name), error);
}

OwnedFile OpenFileBelow(const SysPath& root, const std::string& relative, bool, int& error) {
    // A '\\' or ':' in a name would be read as a separator or a drive (or
    // a stream): "a\\..\\..\\x" would lead out of root. No Windows name
    // holds one, so no such file is there to read.
    std::string native = relative;
    for (char& c : native) {
        if (c == '\\' || c == ':') {
            error = ERROR_INVALID_NAME;
            return OwnedFile();
        }
        if (c == '/') c = '\\';
    }
    return OpenFileForHashing(root / std::filesystem::u8path(native), error);
}

OpenFailure ClassifyOpenFailure(int error) {
    switch (static_cast<DWORD>(error)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return OpenFailure::kMissing;
    case ERROR_INVALID_PARAMETER: return OpenFailure::kNotRegular;
    default: return OpenFailure::kOther;
    }
}
