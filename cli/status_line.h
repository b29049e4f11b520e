#pragma once
// One line at the bottom of the terminal, rewritten in place, on stderr.
// Inactive (every call does nothing) when stderr is not a terminal, so
// redirected output never holds progress text.
#include "platform/text/name_encoding.h"

#include <string>

// A name, or a message holding one, as it may be written to the terminal:
// every control character a terminal would obey replaced by '?', so a name
// cannot command it. On POSIX (UTF-8 bytes) C1 controls too; on Windows the
// text is in the ANSI code page, whose bytes 0x80-0x9F are letters.
std::string PrintableText(const std::string& text);

class StatusLine {
public:
    // names: the encoding of the paths Show is given.
    explicit StatusLine(NameEncoding names);
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    bool Active() const { return active_; }
    // Replaces the line with head and as much of the end of tail (a path in
    // the enumeration's encoding) as the terminal's width leaves room for.
    void Show(const std::string& head, const std::string& tail);
    // Blanks the line, so whatever follows starts on a clean one.
    void Clear();

private:
    bool active_;
    bool utf8Names_ = false;  // Windows: the paths are UTF-8, not the ANSI code page
    bool shown_ = false;
};
