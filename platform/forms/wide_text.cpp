/*
 * Converts in two passes: the first call, given no output buffer, only measures, and the second
 * fills a string of exactly that length.
 */
#include "wide_text.h"

#include <windows.h>

namespace {

std::wstring ToWide(unsigned codePage, const std::string& text) {
    // Both calls fail on a source length of zero, so empty text returns early.
    if (text.empty()) return std::wstring();
    // The explicit length means no terminating null is counted: the UTF-8 bytes C3 A9 give a
    // length of 1.
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

}  // namespace

std::wstring WideFromAnsi(const AnsiString& text) { return ToWide(CP_ACP, text.str()); }

std::wstring WideFromUtf8(const std::string& text) { return ToWide(CP_UTF8, text); }

AnsiString AnsiFromWide(const std::wstring& text) {
    if (text.empty()) return AnsiString();
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), size, ansi.data(), length, nullptr, nullptr);
    return AnsiString(std::move(ansi));
}
