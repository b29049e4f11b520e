#pragma once
// Names on their way to a terminal: a name may hold control bytes, which
// written raw would break the line or reach the terminal as escape sequences.
#include <string>

// The text with each control byte (0x00-0x1F, 0x7F) as '?'.
inline std::string PrintableText(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}
