#include "platform/fs/listing_names.h"

// The separators a name's extension cannot reach past, set by each twin.
extern const char kExtensionStops[];

AnsiString ExtractFileExt(const AnsiString& name) {
    const std::string& s = name.str();
    const std::size_t at = s.find_last_of(kExtensionStops);
    if (at == std::string::npos || s[at] != '.') return AnsiString();
    return AnsiString(s.substr(at));
}
