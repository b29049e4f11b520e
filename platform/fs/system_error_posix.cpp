// POSIX twin of the system's errors: errno and the C library's text.
#include "platform/fs/system_error.h"

#include <cerrno>
#include <cstring>

std::string SystemErrorText(int error) { return std::strerror(error); }

std::string SystemErrorTextUtf8(int error) { return std::strerror(error); }

OsError LastOsError() { return {errno, errno}; }

OsError IsADirectoryError() { return {EISDIR, EISDIR}; }

OsError SystemCodeError(int code) { return {code, code}; }

OsError UnknownWriteError() { return {EIO, EIO}; }
