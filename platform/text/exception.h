#pragma once
// Exception: the base of the program's own errors (a listing that cannot be
// written, a window description that does not fit its class, a resource or
// clip that cannot be found). The application's error display shows their
// messages; anything else thrown shows as an empty message. Messages are
// 8-bit text in the system's ANSI code page, like every AnsiString.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // A message in UTF-16, for a text the ANSI code page may not hold (a
    // message in the user's language naming a path): the error display
    // shows it in place of what().
    explicit Exception(const std::wstring& message) : std::runtime_error(std::string()), wide_(message) {}

    const std::wstring& WideMessage() const { return wide_; }

private:
    std::wstring wide_;
};
