// Win32 twin of the system's errors: the system's own codes and messages.
#include "platform/fs/system_error.h"
#include "platform/text/wide_text.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>

std::string SystemErrorText(int error) { return AnsiFromWide(SystemMessage(error)).str(); }

std::string SystemErrorTextUtf8(int error) {
    const std::wstring message = SystemMessage(error);
    std::string text;
    AssignUtf8FromWide(text, message.data(), message.size());
    return text;
}

OsError LastOsError() { return {errno, static_cast<int>(_doserrno)}; }

// ERROR_DIRECTORY_NOT_SUPPORTED, which MinGW's headers lack.
OsError IsADirectoryError() { return {EISDIR, 336}; }

OsError SystemCodeError(int code) { return {0, code}; }

OsError UnknownWriteError() { return {EIO, ERROR_WRITE_FAULT}; }
