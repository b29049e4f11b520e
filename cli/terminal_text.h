#pragma once
// Text on its way to a terminal line: made harmless, measured in columns and
// cut to fit. Terminals obey control characters as commands, C1 ones too
// (U+0080 to U+009F; a name holding "\xc2\x9b" "2J" clears the screen),
// bidirectional controls reorder what follows them, and East Asian
// characters and emoji take two columns.
#include <cstddef>
#include <string>

// The UTF-8 text with every control character (C0, DEL, C1), every
// bidirectional control (U+061C, U+200E, U+200F, U+202A-U+202E,
// U+2066-U+2069), the line and paragraph separators (U+2028, U+2029) and
// every byte that is not part of valid UTF-8 (raw 0x80-0x9F included)
// replaced by '?'.
std::string TerminalText(const std::string& utf8);

// The columns a character takes on a terminal: 0 for combining marks and
// zero-width characters, 2 for wide and fullwidth East Asian characters and
// emoji, 1 for the rest (column_width.cpp).
int ColumnWidth(char32_t codePoint);

// The columns a TerminalText takes.
std::size_t TextColumns(const std::string& text);

// A TerminalText that fits in `columns`: itself when it does, otherwise "..."
// and as much of its end as fits behind it (the end of a path is the part
// that changes); empty when not even "..." fits.
std::string FitFromLeft(const std::string& text, std::size_t columns);
