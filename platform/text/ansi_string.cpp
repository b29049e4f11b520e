/*
 * Turns a 1-based cut into std::string's 0-based one; substr itself stops at the end.
 */
#include "ansi_string.h"

AnsiString AnsiString::SubString(int index, int count) const {
    if (index < 1) index = 1;
    const int length = Length();
    if (index > length || count < 1) return AnsiString();
    return AnsiString(s_.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}
