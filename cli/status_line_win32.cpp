// Win32 twin of the status line: names are in the ANSI code page, the console
// is written in UTF-16 so they show correctly whatever its own code page, and
// the old line is blanked by padding with spaces.
#include "status_line.h"

#include "terminal_text.h"
#include "platform/text/wide_text.h"

#include <windows.h>

namespace {

// The console behind stderr, or null when stderr goes to a file, a pipe or
// the NUL device (which _isatty would take for a terminal).
HANDLE ErrorConsole() {
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
    return handle;
}

std::size_t ConsoleColumns(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(console, &info) && info.dwSize.X > 0) return static_cast<std::size_t>(info.dwSize.X);
    return 80;
}

void WriteConsoleText(HANDLE console, const std::wstring& text) {
    DWORD written = 0;
    WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

std::string PrintableText(const std::string& text) {
    std::string printable = text;
    for (char& c : printable)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return printable;
}

StatusLine::StatusLine(NameEncoding names) : active_(ErrorConsole() != nullptr), utf8Names_(names == NameEncoding::kUtf8) {}

void StatusLine::Show(const std::string& head, const std::string& tail) {
    HANDLE console = active_ ? ErrorConsole() : nullptr;
    if (!console) return;
    // One column short of the width: a full line moves the cursor to the next.
    const std::size_t room = ConsoleColumns(console) - 1;
    // Measured and made harmless in UTF-8, as on POSIX, then written in UTF-16.
    std::string path = tail;
    if (!utf8Names_) {
        const std::wstring wide = WideFromAnsi(tail);
        AssignUtf8FromWide(path, wide.data(), wide.size());
    }
    const std::string safeHead = TerminalText(head);
    const std::size_t headColumns = TextColumns(safeHead);
    if (headColumns > room) return;
    std::string line = safeHead + FitFromLeft(TerminalText(path), room - headColumns);
    // The old line is blanked by padding, the console having no erase sequence.
    line.append(room - TextColumns(line), ' ');
    WriteConsoleText(console, L"\r" + WideFromUtf8(line) + L"\r");
    shown_ = true;
}

void StatusLine::Clear() {
    HANDLE console = active_ && shown_ ? ErrorConsole() : nullptr;
    if (!console) return;
    WriteConsoleText(console, L"\r" + std::wstring(ConsoleColumns(console) - 1, L' ') + L"\r");
    shown_ = false;
}
