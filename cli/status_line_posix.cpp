// POSIX twin of the status line: names are UTF-8 bytes, the terminal
// understands "\r" and the erase-to-end-of-line sequence.
#include "status_line.h"

#include "printable.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

std::size_t TerminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (char c : text)
        if (!IsUtf8Continuation(c)) ++count;
    return count;
}

void WriteStderr(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

// POSIX paths are bytes, shown as UTF-8 whatever the listing's encoding.
StatusLine::StatusLine(NameEncoding) : active_(isatty(STDERR_FILENO) == 1) {}

void StatusLine::Show(const std::string& head, const std::string& rawTail) {
    if (!active_) return;
    const std::string tail = PrintableText(rawTail);
    // One column short of the width: a full line would wrap on some terminals.
    const std::size_t room = TerminalColumns() - 1;
    std::string line = "\r" + head;
    const std::size_t headChars = CharacterCount(head);
    if (headChars + CharacterCount(tail) <= room) {
        line += tail;
    } else if (headChars + 3 < room) {
        // Keep the end of the path, the part that changes, behind "...".
        const std::size_t keep = room - headChars - 3;
        std::size_t remaining = CharacterCount(tail);
        std::size_t start = 0;
        for (; start < tail.size(); ++start) {
            if (IsUtf8Continuation(tail[start])) continue;
            if (remaining <= keep) break;
            --remaining;
        }
        line += "...";
        line.append(tail, start, std::string::npos);
    }
    line += "\x1b[K";
    WriteStderr(line);
    shown_ = true;
}

void StatusLine::Clear() {
    if (!active_ || !shown_) return;
    WriteStderr("\r\x1b[K");
    shown_ = false;
}
