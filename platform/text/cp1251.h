#pragma once
// Windows-1251, the code page of the listing's fixed texts (and of names on a
// Russian Windows). Sources are UTF-8, so texts are converted here.
#include <cstddef>
#include <string>

// Appends the UTF-8 text as Windows-1251 bytes. A character that Windows-1251
// cannot represent, and each byte that is not part of valid UTF-8, becomes '?'.
void AppendUtf8AsCp1251(std::string& out, const char* utf8, std::size_t length);

// The Windows-1251 bytes of a UTF-8 text (for literals kept readable in source).
std::string Cp1251(const char* utf8);
