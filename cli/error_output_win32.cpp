// Win32 twin of the error lines: UTF-16 on a console, bytes elsewhere.
#include "error_output.h"

#include "terminal_text.h"
#include "platform/text/wide_text.h"

#include <windows.h>

#include <cstdio>

// Prints one error line; the empty second string means no separate console wording, so a console
// gets text itself, converted from the encoding ErrorTextEncoding() reports.
void WriteErrorLine(const std::string& text) { WriteErrorLine(text, std::string()); }

void WriteErrorLine(const std::string& text, const std::string& consoleUtf8) {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails on a file or pipe, so redirected output drops to the byte path.
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        // WriteConsoleW bypasses the C stream, so anything still buffered there must go out first
        // to keep the order.
        std::fflush(stderr);
        std::string utf8 = consoleUtf8;
        if (utf8.empty() && ErrorTextEncoding() == NameEncoding::kUtf8) {
            utf8 = text;
        } else if (utf8.empty()) {
            const std::wstring wide = WideFromAnsi(AnsiString(text));
            AssignUtf8FromWide(utf8, wide.data(), wide.size());
        }
        const std::wstring wide = WideFromUtf8(TerminalText(utf8)) + L"\n";
        DWORD written = 0;
        if (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) return;
    }
    // Also reached when WriteConsoleW fails; consoleUtf8 plays no part here.
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
}
