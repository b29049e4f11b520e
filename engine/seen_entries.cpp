/*
 * Keeps one state per entry, relying on a subtree being the unbroken run of entries after its
 * directory.
 */
#include "seen_entries.h"

SeenEntries::SeenEntries(const ListingIndex& index) : index_(&index), states_(index.Count(), kUnseen) {
    states_[ListingIndex::kTop] = kSeen;
}

// Keeps an earlier mark, or the subtree would be walked again.
void SeenEntries::See(std::uint32_t entry) { states_[entry] = MarkedBelow(entry) ? kSeenMarked : kSeen; }

void SeenEntries::NothingComparedBelow(std::uint32_t directory) {
    if (MarkedBelow(directory)) return;
    const std::uint32_t end = index_->SubtreeEnd(directory);
    for (std::uint32_t below = directory + 1; below < end;) {
        ++steps_;
        if (MarkedBelow(below)) {
            below = index_->SubtreeEnd(below);
        } else {
            // Holds once the loop ends, as everything below follows.
            states_[below] = kUnknown;
            ++below;
        }
    }
    states_[directory] = kSeenMarked;
}
