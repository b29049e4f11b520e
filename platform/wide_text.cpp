/*
 * Converts between UTF-16 and the ANSI or UTF-8 code page. Each public function picks the code
 * page for one of two helpers: ToWide measures first and then converts, while AssignFromWide fills
 * an oversized buffer and trims it to the bytes written.
 */
#include "wide_text.h"

#include <windows.h>

namespace {

std::wstring ToWide(unsigned codePage, const std::string& text) {
    // The conversion call treats a zero size as an error, so empty text is answered here.
    if (text.empty()) return std::wstring();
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
    // Written straight into the AnsiString's own buffer, with no temporary string.
    AssignAnsiFromWide(ansi.str(), text.data(), text.size());
    return ansi;
}

namespace {

void AssignFromWide(unsigned codePage, std::string& out, const wchar_t* text, std::size_t length) {
    // Sized for the widest code page (UTF-8, also as the ANSI code page,
    // takes three bytes for one UTF-16 unit), so one call does it, no size
    // query.
    out.resize(length * 3);
    // Empty input skips the call and leaves out empty, dropping whatever it held before.
    const int bytes = length == 0 ? 0
                                  : WideCharToMultiByte(codePage, 0, text, static_cast<int>(length), &out[0],
                                                        static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(static_cast<std::size_t>(bytes > 0 ? bytes : 0));
}

}  // namespace

void AssignAnsiFromWide(std::string& out, const wchar_t* text, std::size_t length) {
    AssignFromWide(CP_ACP, out, text, length);
}

void AssignUtf8FromWide(std::string& out, const wchar_t* text, std::size_t length) {
    AssignFromWide(CP_UTF8, out, text, length);
}
