// POSIX twin of the error lines: bytes, as they are.
#include "error_output.h"

#include <cstdio>

void WriteErrorLine(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
}

// POSIX names are the bytes text holds already.
void WriteErrorLine(const std::string& text, const std::string&) { WriteErrorLine(text); }
