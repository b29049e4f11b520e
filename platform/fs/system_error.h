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
