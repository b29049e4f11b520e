// POSIX twin of the status line: names are UTF-8 bytes, the terminal
// understands "\r" and the erase-to-end-of-line sequence. What is shown is
// made harmless and fitted to the terminal's width in columns.
#include "status_line.h"

#include "terminal_text.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

std::size_t TerminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void WriteStderr(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::string PrintableText(const std::string& text) { return TerminalText(text); }

// POSIX paths are bytes, shown as UTF-8 whatever the listing's encoding.
StatusLine::StatusLine(NameEncoding) : active_(isatty(STDERR_FILENO) == 1) {}

void StatusLine::Show(const std::string& head, const std::string& tail) {
    if (!active_) return;
    // One column short of the width: a full line would wrap on some terminals.
    const std::size_t room = TerminalColumns() - 1;
    const std::string safeHead = TerminalText(head);
    const std::size_t headColumns = TextColumns(safeHead);
    if (headColumns > room) return;
    WriteStderr("\r" + safeHead + FitFromLeft(TerminalText(tail), room - headColumns) + "\x1b[K");
    shown_ = true;
}

void StatusLine::Clear() {
    if (!active_ || !shown_) return;
    WriteStderr("\r\x1b[K");
    shown_ = false;
}
