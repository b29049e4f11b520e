#pragma once
// Exception: the base of the program's own errors (a listing that cannot be
// written, a window description that does not fit its class, a resource or
// clip that cannot be found). The application's error display shows their
// messages; anything else thrown shows as an empty message. Messages are
// 8-bit text in the system's ANSI code page, like every AnsiString.
#include <stdexcept>

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
