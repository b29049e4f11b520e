#include "tests/support/host_path.h"

#include <windows.h>

std::wstring WindowsPath(const std::string& buildPath) {
    std::wstring path = WideFromAnsi(buildPath);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    if (!buildPath.empty() && buildPath[0] == '/') path = L"Z:" + path;
    return path;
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
        if (c == L'"') backslashes = backslashes * 2 + 1;
        quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}
