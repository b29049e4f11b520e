#pragma once
// Conversions between the system's UTF-16 text and the program's texts: the
// ANSI code page of the system (what every AnsiString holds) and UTF-8 (what
// the stored window descriptions hold). Windows only.
#include "platform/text/ansi_string.h"

#include <cstddef>
#include <string>

std::wstring WideFromAnsi(const AnsiString& text);
std::wstring WideFromUtf8(const std::string& text);
// The bytes the ANSI API would give: characters the ANSI code page cannot hold
// become a best-fit look-alike or its default character.
AnsiString AnsiFromWide(const std::wstring& text);
// The same conversion into a buffer the caller reuses (once per directory
// entry, so no allocation once the buffer has grown).
void AssignAnsiFromWide(std::string& out, const wchar_t* text, std::size_t length);
// The system's description of one of its error codes (GetLastError's), one
// line, in the user's language.
std::wstring SystemMessage(int code);

// The same into UTF-8: every character kept (an unpaired surrogate, which
// UTF-8 cannot hold, becomes U+FFFD).
void AssignUtf8FromWide(std::string& out, const wchar_t* text, std::size_t length);
