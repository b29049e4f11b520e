// Win32 twin of the error lines: UTF-16 on a console, bytes elsewhere.
#include "error_output.h"

#include "platform/text/wide_text.h"

#include <windows.h>

#include <cstdio>

void WriteErrorLine(const std::string& text) {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        std::fflush(stderr);
        const std::wstring wide =
            (ErrorTextEncoding() == NameEncoding::kUtf8 ? WideFromUtf8(text) : WideFromAnsi(AnsiString(text))) + L"\n";
        DWORD written = 0;
        if (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) return;
    }
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
}
