// POSIX twin: the locale's encoding, standard output as it is.
#include "terminal_listing.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <string>

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

NameEncoding TerminalEncoding() {
    // The user's locale is looked at and put back: everything else in the
    // program keeps the "C" locale's rules.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current ? current : "C";
    std::string codeset;
    if (std::setlocale(LC_CTYPE, "")) codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, saved.c_str());
    // Any other 8-bit one (KOI8-R, ISO-8859-5, the "C" locale's ASCII)
    // gets the listing's own bytes, as a file would.
    return codeset == "UTF-8" ? NameEncoding::kUtf8 : NameEncoding::kAnsi;
}

struct TerminalListing::Twin {};

TerminalListing::TerminalListing() = default;
TerminalListing::~TerminalListing() = default;

std::FILE* TerminalListing::stream() const { return stdout; }

bool TerminalListing::Finish() { return true; }
