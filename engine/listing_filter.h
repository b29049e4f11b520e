#pragma once
// What a walk with these options leaves out, said of a listing's entries as
// they are read back: so a listing compares with a walk, or another listing,
// under the same rules. A file is left out by its extension (the masks, as
// exclusion.h matches them), by an ignore pattern or by dirs-only; a
// directory only by an ignore pattern, and then with everything below it.
//
// Names are matched as the listing holds them: bytes the walk read on POSIX,
// UTF-8 elsewhere; masks and patterns must come in the same encoding.
//
// Thread ownership: made once, then only read, by any number of threads.
#include "json_listing_reader.h"
#include "platform/text/glob.h"
#include "platform/text/string_list.h"

#include <string>
#include <vector>

class ListingFilter {
public:
    ListingFilter(const std::vector<std::string>& masks, std::vector<std::string> ignore, bool dirsOnly);
    ListingFilter(const ListingFilter&) = delete;
    ListingFilter& operator=(const ListingFilter&) = delete;

    // Whether the entry (and, a directory, all below it) is left out.
    bool LeavesOut(const ReadEntry& entry) const;

private:
    TStringList masks_;
    const GlobSet ignored_;
    const bool dirsOnly_;
};
