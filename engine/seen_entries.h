#pragma once
// What a comparison with OLD's index has met of OLD's entries: each unseen
// (so removed), seen in NEW at the same path, or below a directory one
// listing did not enter (so not compared).
//
// Marking what is below a directory costs each entry once, however often
// that directory, or one around or inside it, is met again (a listing that
// names a directory not entered many times, one under another): a subtree
// already marked whole is passed over in one step.
//
// Thread ownership: one thread's; nothing is shared.
#include "listing_index.h"

#include <cstdint>
#include <vector>

class SeenEntries {
public:
    explicit SeenEntries(const ListingIndex& index);

    void See(std::uint32_t entry);
    // Everything below directory is not compared.
    void NothingComparedBelow(std::uint32_t directory);
    // Neither seen nor below a directory not compared.
    bool Unseen(std::uint32_t entry) const { return states_[entry] == kUnseen; }
    // The entries NothingComparedBelow has stepped on or over so far: for the
    // tests, which hold it to a few times the entries.
    std::uint64_t Steps() const { return steps_; }

private:
    // kUnknown and kSeenMarked: everything below is marked not compared too.
    enum State : std::uint8_t { kUnseen, kSeen, kUnknown, kSeenMarked };
    bool MarkedBelow(std::uint32_t entry) const { return states_[entry] == kUnknown || states_[entry] == kSeenMarked; }

    const ListingIndex* index_;
    std::vector<std::uint8_t> states_;
    std::uint64_t steps_ = 0;
};
