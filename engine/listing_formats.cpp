/*
 * Holds the table of the listing's forms and answers two questions from it: which row a name
 * picks, and which encoding that row is written in. Each row carries the function that makes its
 * form, so code holding a row needs no switch over names.
 */
#include "listing_formats.h"

// How each form is made: in the form's own file.
std::unique_ptr<ListingForm> MakeXmlForm(ListingBuffer& out, NameEncoding encoding);
std::unique_ptr<ListingForm> MakeTextForm(ListingBuffer& out, NameEncoding encoding);
std::unique_ptr<ListingForm> MakeJsonForm(ListingBuffer& out, NameEncoding encoding);
std::unique_ptr<ListingForm> MakeHtmlForm(ListingBuffer& out, NameEncoding encoding);
std::unique_ptr<ListingForm> MakeSha256sumForm(ListingBuffer& out, NameEncoding encoding);
std::unique_ptr<ListingForm> MakeXxh128sumForm(ListingBuffer& out, NameEncoding encoding);

const std::vector<ListingFormat>& ListingFormats() {
    // The fields go by position, and alwaysUtf8 and linkTargets are both bools: swapped, they
    // would still compile.
    static const std::vector<ListingFormat> formats = {
        {"xml", false, false, nullptr, "XML, as the window program writes it", MakeXmlForm},
        {"text", false, false, nullptr, "the window program's indented text tree", MakeTextForm},
        {"json", true, true, nullptr, "UTF-8 always; one entry a line, then a report", MakeJsonForm},
        {"html", true, true, nullptr, "a UTF-8 page to browse: fold, unfold, search", MakeHtmlForm},
        {"sha256sum", true, false, "sha256", "a manifest that sha256sum -c checks", MakeSha256sumForm},
        {"xxh128sum", true, false, "xxh128", "a manifest that xxh128sum -c checks", MakeXxh128sumForm},
    };
    return formats;
}

// The match is exact, so "JSON" gives null. The pointer is into the static table and is not the
// caller's to free.
const ListingFormat* FindListingFormat(const std::string& name) {
    for (const ListingFormat& format : ListingFormats())
        if (name == format.name) return &format;
    return nullptr;
}

// With kAnsi asked for, json still gives kUtf8, while xml gives kAnsi.
NameEncoding ListingEncoding(const ListingFormat& format, NameEncoding asked) {
    return format.alwaysUtf8 ? NameEncoding::kUtf8 : asked;
}
