#pragma once
// The table of the listing's forms: each row names a form as --format takes
// it, says how its encoding is chosen, gives its line in --help and makes
// it. The command line's --format and --help, the window program's two
// choices and the run all read it; a new form is a file of its own
// (listing_form.h) and a row here.
#include "listing_buffer.h"
#include "listing_form.h"
#include "platform/text/name_encoding.h"

#include <memory>
#include <string>
#include <vector>

struct ListingFormat {
    const char* name;  // as --format takes it
    // Written in UTF-8 whatever encoding is asked for, names, masks and
    // patterns with it; otherwise in the encoding asked for.
    bool alwaysUtf8;
    // Links not followed are told from files, with their targets: these are
    // read (one readlink a link) only for the forms that write them.
    bool linkTargets;
    // The digest of each file the form cannot be written without, by the
    // name --hash takes ("sha256", "xxh128"); null when it needs none. The
    // run makes that digest as if --hash had asked for it.
    const char* requiredDigest;
    const char* help;  // what --help says of it, after its name
    std::unique_ptr<ListingForm> (*make)(ListingBuffer& out, NameEncoding encoding);
};

// Every form, in the order --help lists them.
const std::vector<ListingFormat>& ListingFormats();

// The form --format names so; null for none.
const ListingFormat* FindListingFormat(const std::string& name);

// The encoding a listing in the form is written in, when `asked` is asked for.
NameEncoding ListingEncoding(const ListingFormat& format, NameEncoding asked);
