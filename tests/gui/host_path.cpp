/*
 * Converts paths and arguments between the forms used by the build, the ANSI code page and Windows
 * command lines. Both text conversions call the API twice, first for the length and then for the
 * characters. They return early on empty text, for which the API reports an error.
 */
#include "host_path.h"

#include <windows.h>

std::wstring WindowsPath(const std::string& buildPath) {
    std::wstring path = WideFromAnsi(buildPath);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    // Wine shows the Unix root as drive Z:, so /build/x becomes Z:\build\x.
    if (!buildPath.empty() && buildPath[0] == '/') path = L"Z:" + path;
    return path;
}

std::wstring WideFromAnsi(const std::string& ansi) {
    if (ansi.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), length);
    return wide;
}

std::string AnsiFromWide(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int length =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), length, nullptr,
                        nullptr);
    return ansi;
}

std::wstring QuoteArgument(const std::wstring& argument) {
    // Backslashes are literal except before a quote, where they must be
    // doubled: that includes the closing quote added here.
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes 1 * 2 + 1 = 3: two for the backslash itself and one
        // to escape the quote.
        if (c == L'"') backslashes = backslashes * 2 + 1;
        quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}
