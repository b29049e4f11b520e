#pragma once
// A listing written to a terminal, for a person to read there: in the
// terminal's own encoding unless one is asked for. Files and pipes keep the
// described bytes.
#include "platform/text/name_encoding.h"

#include <cstdio>
#include <memory>

// Whether standard output is a terminal (on Windows, a console).
bool StdoutIsTerminal();

// The encoding a listing on that terminal takes when none is asked for: on
// POSIX the locale's (LC_ALL, LC_CTYPE, LANG): UTF-8 where it is UTF-8,
// else Windows-1251, the listing's own. On Windows UTF-8, which the console
// is given in UTF-16, so every name shows whole whatever its code page.
NameEncoding TerminalEncoding();

// The stream such a listing is written to. On POSIX standard output itself.
// On Windows a pipe whose UTF-8 a thread of its own writes to the console
// with WriteConsoleW, as the program's messages are. Made and finished on
// one thread.
class TerminalListing {
public:
    TerminalListing();
    ~TerminalListing();  // finishes, if Finish was not called
    TerminalListing(const TerminalListing&) = delete;
    TerminalListing& operator=(const TerminalListing&) = delete;

    // Null, with errno set, when there is none.
    std::FILE* stream() const;
    // Flushes the stream and waits until all of it is on the terminal;
    // false when the terminal did not take it all.
    bool Finish();

private:
    struct Twin;
    std::unique_ptr<Twin> twin_;
};
