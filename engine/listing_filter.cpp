#include "listing_filter.h"

#include "exclusion.h"
#include "platform/fs/listing_names.h"

#include <utility>

ListingFilter::ListingFilter(const std::vector<std::string>& masks, std::vector<std::string> ignore, bool dirsOnly,
                             int maxDepth)
    : ignored_(std::move(ignore)), dirsOnly_(dirsOnly), maxDepth_(maxDepth) {
    for (const std::string& mask : masks) masks_.Add(AnsiString(mask));
}

bool ListingFilter::LeavesOut(const ReadEntry& entry) const {
    // The walk's own rules: ignore patterns take any entry, a directory with
    // it; the rest take only what is not a directory (a link not followed is
    // not one).
    if (!ignored_.empty() && ignored_.Matches(entry.name, true)) return true;
    if (entry.kind == ReadEntry::Kind::kDirectory) return false;
    return dirsOnly_ || IsExcludedExtension(ExtractFileExt(AnsiString(entry.name)), masks_);
}
