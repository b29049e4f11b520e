#pragma once
// Conversions between the windows' UTF-16 text and the program's texts: the
// ANSI code page of the system (what every AnsiString holds) and UTF-8 (what
// the stored window descriptions hold).
#include "platform/ansi_string.h"

#include <string>

std::wstring WideFromAnsi(const AnsiString& text);
std::wstring WideFromUtf8(const std::string& text);
// Characters the ANSI code page cannot hold become its default character.
AnsiString AnsiFromWide(const std::wstring& text);
