// Win32 twin: the UTF-16 command line, carried as WTF-8.
#include "arguments.h"

#include "platform/wide_text.h"

#include <windows.h>
#include <shellapi.h>

namespace {

void AppendWtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Surrogate pairs become one code point; an unpaired surrogate is encoded as
// it stands.
std::string Wtf8FromWide(const wchar_t* wide) {
    std::string out;
    for (const wchar_t* p = wide; *p; ++p) {
        const char32_t unit = static_cast<char16_t>(*p);
        if (unit >= 0xD800 && unit <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            AppendWtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char16_t>(p[1]) - 0xDC00));
            ++p;
        } else {
            AppendWtf8(out, unit);
        }
    }
    return out;
}

// The inverse; the text is always what Wtf8FromWide made.
std::wstring WideFromWtf8(const std::string& text) {
    std::wstring wide;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (cp >= 0x10000) {
            wide += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(cp);
        }
    }
    return wide;
}

}  // namespace

std::vector<std::string> ProgramArguments(int, char*[]) {
    // The narrow argv holds the ANSI code page's look-alikes; the wide
    // command line holds the real text.
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; words && i < count; ++i) arguments.push_back(Wtf8FromWide(words[i]));
    LocalFree(words);
    return arguments;
}

SysPath PathFromArgument(const std::string& argument) { return SysPath(WideFromWtf8(argument)); }

AnsiString AnsiFromArgument(const std::string& argument) { return AnsiFromWide(WideFromWtf8(argument)); }
