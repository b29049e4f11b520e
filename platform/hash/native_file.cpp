// The open file's ownership, the same on both systems; closing is each
// system's own (native_file_posix.cpp, native_file_win32.cpp).
#include "platform/hash/native_file.h"

OwnedFile& OwnedFile::operator=(OwnedFile&& other) noexcept {
    if (this != &other) {
        Close();
        file_ = other.Release();
    }
    return *this;
}

NativeFile OwnedFile::Release() noexcept {
    const NativeFile file = file_;
    file_ = NoNativeFile;
    return file;
}
