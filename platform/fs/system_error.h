#pragma once
// The system's errors: what a failed call left behind, and its description.
#include <string>

// The system's description of one of its error codes, one line, in the
// user's language (on POSIX, the C library's).
std::string SystemErrorText(int error);
// The same description in UTF-8 (on POSIX, as the C library gives it).
std::string SystemErrorTextUtf8(int error);

// A failed call's error, both as the C library gives it (errno) and as the
// system does (on Windows its own code, _doserrno; on POSIX errno again).
struct OsError {
    int errnoValue = 0;
    int systemCode = 0;
};
// The error of the C library call that just failed.
OsError LastOsError();

// The error of a file that cannot be made because a directory has its name.
OsError IsADirectoryError();

// An error the system gave as its own code (a directory that cannot be
// read): on POSIX that is errno's value as well; on Windows the C
// library's is not known, and errnoValue stays 0.
OsError SystemCodeError(int code);

// A write that failed without the C library saying why: EIO, and as the
// system's code its own word for a write that failed (ERROR_WRITE_FAULT on
// Windows, where an errno value read as the system's code would name
// another error).
OsError UnknownWriteError();
