#pragma once
// The encoding names are given in: the 8-bit code page (on Windows the ANSI
// code page, as the ANSI API gives them; POSIX names are bytes and are made
// Windows-1251 only as they are written), or UTF-8, which holds every name
// whole.
enum class NameEncoding { kAnsi, kUtf8 };
