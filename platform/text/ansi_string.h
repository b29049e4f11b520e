#pragma once
// AnsiString: the 8-bit string that names, masks, control texts and messages
// travel in (paths travel as the system names them, see SysPath). SubString
// counts from 1, as the platform's string does; std::string underneath,
// reachable through str() for code that wants to reuse its buffer.
#include <cstddef>
#include <string>

class AnsiString {
public:
    AnsiString() = default;
    AnsiString(const char* text) : s_(text ? text : "") {}
    AnsiString(std::string text) : s_(std::move(text)) {}

    int Length() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    const char* c_str() const { return s_.c_str(); }

    // Copy of count characters starting at the 1-based index. A start below 1
    // is taken as 1; a start beyond the end or a count below 1 gives empty text.
    AnsiString SubString(int index, int count) const;

    AnsiString& operator+=(const AnsiString& rhs) { s_ += rhs.s_; return *this; }
    AnsiString& operator+=(char c) { s_ += c; return *this; }
    friend AnsiString operator+(AnsiString lhs, const AnsiString& rhs) { return lhs += rhs; }
    friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.s_ == b.s_; }
    friend bool operator!=(const AnsiString& a, const AnsiString& b) { return a.s_ != b.s_; }

    const std::string& str() const { return s_; }
    std::string& str() { return s_; }

private:
    std::string s_;
};
