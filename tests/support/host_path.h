#pragma once
// Paths and texts as the Windows side of the tests needs them. The build runs
// on Linux, so the paths baked in at build time are Linux paths; under Wine
// the root of the Linux file system is drive Z:.
#include <string>

// "/a/b" becomes "Z:\a\b"; a path that already has a drive is only given
// backslashes.
std::wstring WindowsPath(const std::string& buildPath);

// Between the program's 8-bit texts (the system's ANSI code page) and the
// windows' UTF-16 texts: the program's own conversions.
#include "platform/text/wide_text.h"

// One command-line argument, quoted so that the C runtime's parser gives it
// back unchanged (a directory ending with a backslash included).
std::wstring QuoteArgument(const std::wstring& argument);
