#pragma once
// What a walk with these options leaves out, said of a listing's entries as
// they are read back: so a listing compares with a walk, or another listing,
// under the same rules. A file is left out by its extension (the masks, as
// exclusion.h matches them), by an ignore pattern or by dirs-only; a
// directory only by an ignore pattern, and then with everything below it.
// With a depth limit (--max-depth), a directory that many levels down is
// told as the walk lists it: there, but not entered, nothing below it read.
//
// Names are matched as the listing holds them: bytes the walk read on POSIX,
// UTF-8 elsewhere; masks and patterns must come in the same encoding.
//
// Thread ownership: made once, then only read, by any number of threads.
#include "json_listing_reader.h"
#include "platform/text/glob.h"
#include "platform/text/string_list.h"

#include <cstddef>
#include <string>
#include <vector>

class ListingFilter {
public:
    // maxDepth: 0 for none; else as WalkOptions::maxDepth counts it.
    ListingFilter(const std::vector<std::string>& masks, std::vector<std::string> ignore, bool dirsOnly,
                  int maxDepth = 0);
    ListingFilter(const ListingFilter&) = delete;
    ListingFilter& operator=(const ListingFilter&) = delete;

    // Whether the entry (and, a directory, all below it) is left out.
    bool LeavesOut(const ReadEntry& entry) const;

    // Whether a directory this many levels down (1: in the listed directory)
    // is listed but not entered, as the walk's depth limit keeps it.
    bool StopsAt(std::size_t depth) const {
        return maxDepth_ > 0 && depth >= static_cast<std::size_t>(maxDepth_);
    }

private:
    TStringList masks_;
    const GlobSet ignored_;
    const bool dirsOnly_;
    const int maxDepth_;
};
