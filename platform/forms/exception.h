#pragma once
// Exception: the base of the window layer's own errors (a description that
// does not fit its class, a resource or clip that cannot be found). Messages
// are 8-bit text in the system's ANSI code page, like every AnsiString.
#include <stdexcept>

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
