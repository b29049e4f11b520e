// POSIX twin of the listing's names: bytes, usually UTF-8, made fit for the
// listing's encoding as they are written.
#include "platform/fs/listing_names.h"
#include "platform/text/cp1251.h"
#include "platform/text/utf8.h"

extern const char kExtensionStops[] = "./";

AnsiString ListingText(const SysPath& path, NameEncoding) { return AnsiString(path.native()); }

void AppendListingName(std::string& out, const AnsiString& name, NameEncoding encoding) {
    if (encoding == NameEncoding::kUtf8)
        AppendUtf8Replacing(out, name.c_str(), name.str().size());
    else
        AppendUtf8AsCp1251(out, name.c_str(), name.str().size());
}
