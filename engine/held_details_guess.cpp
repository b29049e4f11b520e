// The details a listing holds, guessed from its keys as the JSON form
// writes them: a key is a string followed by a colon, and no string in a
// listing holds a raw '"', so "size": is an entry's size wherever it is
// (the report's keys are others). Only the listing's first mebibytes are
// scanned: what a listing holds its first entries show (a file with a
// digest among the first tens of thousands), and a detail first seen later
// only costs a second walk, once OLD is read; scanning the whole of a large
// listing would hold the walk's start up for a tenth of a second.
#include "listing_compare.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kBlock = 1 << 20;
constexpr std::size_t kBlocksScanned = 8;

using KeySearch = std::boyer_moore_horspool_searcher<std::string_view::const_iterator>;

bool Holds(const std::vector<char>& text, const KeySearch& key) {
    return std::search(text.begin(), text.end(), key) != text.end();
}

}  // namespace

bool GuessHeldDetails(std::FILE* listing, HeldDetails& held) {
    const long start = std::ftell(listing);
    if (start < 0 || std::fseek(listing, start, SEEK_SET) != 0) return false;
    static constexpr std::string_view kSize = "\"size\":", kModified = "\"modified\":", kSha256 = "\"sha256\":",
                                      kXxh128 = "\"xxh128\":";
    const struct {
        KeySearch key;
        bool HeldDetails::*detail;
    } keys[] = {
        {KeySearch(kSize.begin(), kSize.end()), &HeldDetails::sizes},
        {KeySearch(kModified.begin(), kModified.end()), &HeldDetails::times},
        {KeySearch(kSha256.begin(), kSha256.end()), &HeldDetails::sha256},
        {KeySearch(kXxh128.begin(), kXxh128.end()), &HeldDetails::xxh128},
    };
    constexpr std::size_t kLongest = kModified.size();
    held = HeldDetails();
    std::vector<char> text;
    std::size_t kept = 0;  // bytes at text's front kept from the block before
    for (std::size_t block = 0; block < kBlocksScanned; ++block) {
        text.resize(kept + kBlock);
        const std::size_t read = std::fread(text.data() + kept, 1, kBlock, listing);
        text.resize(kept + read);
        bool all = true;
        for (const auto& key : keys) {
            if (!(held.*key.detail)) held.*key.detail = Holds(text, key.key);
            all = all && held.*key.detail;
        }
        if (all || read == 0) break;
        // A key may begin at the end of this block and end in the next.
        kept = std::min(text.size(), kLongest - 1);
        std::memmove(text.data(), text.data() + text.size() - kept, kept);
    }
    const bool readWell = !std::ferror(listing);
    std::clearerr(listing);
    return std::fseek(listing, start, SEEK_SET) == 0 && readWell;
}
