// Win32 twin of the listing's names: the enumeration gives them in the
// listing's encoding already; paths are converted as the ANSI API would.
#include "platform/fs/listing_names.h"
#include "platform/text/wide_text.h"

extern const char kExtensionStops[] = ".\\:";

AnsiString ListingText(const SysPath& path, NameEncoding names) {
    if (names == NameEncoding::kAnsi) return AnsiFromWide(path.native());
    AnsiString text;
    AssignUtf8FromWide(text.str(), path.native().data(), path.native().size());
    return text;
}

void AppendListingName(std::string& out, const AnsiString& name, NameEncoding) { out += name.str(); }
