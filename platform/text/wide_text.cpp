/*
 * Converts between UTF-16 and 8-bit text through the Windows code page calls, and fetches the
 * system's error texts. The ANSI and UTF-8 functions differ only in the code page they pass to one
 * shared helper for each direction.
 */
#include "wide_text.h"

#include <windows.h>

namespace {

std::wstring ToWide(unsigned codePage, const std::string& text) {
    if (text.empty()) return std::wstring();
    // With no output buffer the call just counts UTF-16 units. The explicit size leaves out the
    // terminator and carries embedded nulls through.
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

}  // namespace

std::wstring WideFromAnsi(const AnsiString& text) { return ToWide(CP_ACP, text.str()); }

std::wstring WideFromUtf8(const std::string& text) { return ToWide(CP_UTF8, text); }

AnsiString AnsiFromWide(const std::wstring& text) {
    AnsiString ansi;
    AssignAnsiFromWide(ansi.str(), text.data(), text.size());
    return ansi;
}

namespace {

void AssignFromWide(unsigned codePage, std::string& out, const wchar_t* text, std::size_t length) {
    // Sized for the widest code page (UTF-8, also as the ANSI code page,
    // takes three bytes for one UTF-16 unit), so one call does it, no size
    // query.
    out.resize(length * 3);
    const int bytes = length == 0 ? 0
                                  : WideCharToMultiByte(codePage, 0, text, static_cast<int>(length), &out[0],
                                                        static_cast<int>(out.size()), nullptr, nullptr);
    // A failed call returns 0 and so leaves out empty.
    out.resize(static_cast<std::size_t>(bytes > 0 ? bytes : 0));
}

}  // namespace

void AssignAnsiFromWide(std::string& out, const wchar_t* text, std::size_t length) {
    AssignFromWide(CP_ACP, out, text, length);
}

void AssignUtf8FromWide(std::string& out, const wchar_t* text, std::size_t length) {
    AssignFromWide(CP_UTF8, out, text, length);
}

std::wstring SystemMessage(int code) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast. Inserts are
    // ignored because no arguments are passed for placeholders such as %1.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Copied before LocalFree releases the buffer. When no text is found, code 5 would give "error
    // 5", and freeing the null pointer does nothing.
    std::wstring message = length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    LocalFree(text);
    // One line: the system ends its texts with a period and a line end.
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' ||
                                message.back() == L'.'))
        message.pop_back();
    // Breaks inside the text remain after the trimming; each "\r\n" becomes two spaces.
    for (wchar_t& c : message)
        if (c == L'\r' || c == L'\n') c = L' ';
    return message;
}
