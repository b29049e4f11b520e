// Win32 twin: the UTF-16 command line, carried as WTF-8.
#include "arguments.h"
#include "options.h"

#include "platform/text/utf8.h"
#include "platform/text/wide_text.h"

#include <windows.h>
#include <shellapi.h>

// Measured under Wine on 2 cores, 200k entries, warm: 2 threads list in about
// the time of one (0.92x to 1.02x), 8 in 1.06x to 1.15x: every directory
// opened is a request to the Wine server, which serves one at a time. Cold,
// the figures scatter too widely to tell 1, 2, 4 and 8 apart. 2 keeps reads
// in flight on a cold disk without costing a warm one.
const bool kFollowLinksByDefault = true;
const int kDefaultJobs = 2;

namespace {

// Surrogate pairs become one code point; an unpaired surrogate is encoded as
// it stands.
std::string Wtf8FromWide(const wchar_t* wide) {
    std::string out;
    for (const wchar_t* p = wide; *p; ++p) {
        const char32_t unit = static_cast<char16_t>(*p);
        if (unit >= 0xD800 && unit <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char16_t>(p[1]) - 0xDC00));
            ++p;
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

// The inverse; the text is always what Wtf8FromWide made.
std::wstring WideFromWtf8(const std::string& text) {
    std::wstring wide;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = U'?';
        const std::size_t length = DecodeUtf8(bytes + i, text.size() - i, &cp, Surrogates::kAccepted);
        i += length != 0 ? length : 1;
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

AnsiString MaskFromArgument(const std::string& argument, NameEncoding encoding) {
    // WTF-8 is UTF-8 for every mask that can match a name.
    return encoding == NameEncoding::kUtf8 ? AnsiString(argument) : AnsiFromArgument(argument);
}
