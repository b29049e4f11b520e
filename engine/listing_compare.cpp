#include "listing_compare.h"

#include "listing_index.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace {

using Kind = ReadEntry::Kind;

ComparedEntry FromRead(const ReadEntry& e) {
    ComparedEntry out;
    out.kind = e.kind;
    out.hasSize = e.hasSize;
    out.size = e.size;
    out.hasModified = e.hasModified;
    out.modified = e.modified;
    out.hasTarget = e.hasTarget;
    out.target = e.target;
    out.sha256 = e.sha256;
    out.xxh128 = e.xxh128;
    out.entered = e.entered;
    return out;
}

bool SizesAgree(const ComparedEntry& a, const ComparedEntry& b) { return !(a.hasSize && b.hasSize) || a.size == b.size; }
bool BothSha256(const ComparedEntry& a, const ComparedEntry& b) { return !a.sha256.empty() && !b.sha256.empty(); }
bool BothXxh128(const ComparedEntry& a, const ComparedEntry& b) { return !a.xxh128.empty() && !b.xxh128.empty(); }
bool BothSizeAndTime(const ComparedEntry& a, const ComparedEntry& b) {
    return a.hasSize && b.hasSize && a.hasModified && b.hasModified;
}

// How a removed and an added file are taken for one file moved: by the
// first digest both hold; without one, by size and time where guesses are
// allowed. None: they cannot be told the same.
enum class SameBy { kNone, kDigest, kGuess };

SameBy SameFile(const ComparedEntry& a, const ComparedEntry& b, bool guessMoves) {
    if (a.kind != Kind::kFile || b.kind != Kind::kFile) return SameBy::kNone;
    if (BothSha256(a, b)) return a.sha256 == b.sha256 && SizesAgree(a, b) ? SameBy::kDigest : SameBy::kNone;
    if (BothXxh128(a, b)) return a.xxh128 == b.xxh128 && SizesAgree(a, b) ? SameBy::kDigest : SameBy::kNone;
    if (guessMoves && BothSizeAndTime(a, b))
        return a.size == b.size && a.modified == b.modified ? SameBy::kGuess : SameBy::kNone;
    return SameBy::kNone;
}

// The rounds of pairing removed with added files, each by one key; a key
// that is empty takes the file out of the round.
enum class Round { kSha256, kXxh128, kSizeAndTime };

class Comparison {
public:
    Comparison(const ListingIndex& old, const CompareOptions& options)
        : old_(old), options_(options), seen_(old.Count(), kUnseen) {
        seen_[ListingIndex::kTop] = kSeen;
    }

    void Read(JsonListingReader& reader) {
        struct Frame {
            std::uint32_t old;  // OLD's directory at the same path; kNone where OLD has none
            bool unknown;       // one listing did not enter it: nothing below is compared
            std::size_t pathLength;
        };
        std::vector<Frame> open{{ListingIndex::kTop, false, 0}};
        std::string path;
        std::string at;
        for (;;) {
            const JsonListingReader::Event event = reader.Next();
            if (event == JsonListingReader::Event::kEnd) return;
            if (event == JsonListingReader::Event::kLeave) {
                path.resize(open.back().pathLength);
                open.pop_back();
                continue;
            }
            const ReadEntry& entry = reader.Entry();
            const Frame frame = open.back();
            at.assign(path);
            if (!at.empty()) at += '/';
            at += entry.name;
            Frame inside{ListingIndex::kNone, frame.unknown, path.size()};
            if (!frame.unknown) {
                const std::uint32_t found =
                    frame.old == ListingIndex::kNone ? ListingIndex::kNone : old_.Find(frame.old, entry.name);
                if (found == ListingIndex::kNone) {
                    added_.push_back(list_.now.Add(at, entry));
                } else {
                    seen_[found] = kSeen;
                    const ComparedEntry was = old_.Entry(found);
                    const ComparedEntry now = FromRead(entry);
                    if (ChangedDetails(was, now) != 0) {
                        ChangeList::Record change;
                        change.kind = ChangeKind::kChanged;
                        change.old = list_.old.Add(at, was);
                        change.now = list_.now.Add(std::string_view(), now);
                        list_.records.push_back(change);
                    }
                    if (was.kind == Kind::kDirectory && now.kind == Kind::kDirectory) {
                        inside.old = found;
                        if (!was.entered || !now.entered) {
                            ++notEntered_;
                            inside.unknown = true;
                            for (std::uint32_t below = found + 1; below < old_.SubtreeEnd(found); ++below)
                                seen_[below] = kUnknown;
                        }
                    }
                }
            }
            if (event == JsonListingReader::Event::kDirectory) {
                open.push_back(inside);
                path = at;
            }
        }
    }

    CompareResult Finish() {
        for (std::uint32_t entry = 1; entry < old_.Count(); ++entry) {
            if (seen_[entry] != kUnseen) continue;
            removed_.push_back(list_.old.Add(old_.Path(entry), old_.Entry(entry)));
            removedNode_.push_back(entry);
        }
        seen_ = std::vector<std::uint8_t>();
        removedPartner_.assign(removed_.size(), kNoPartner);
        addedPartner_.assign(added_.size(), kNoPartner);
        guessedPair_.assign(removed_.size(), false);
        PairFiles(Round::kSha256);
        PairFiles(Round::kXxh128);
        if (options_.guessMoves) PairFiles(Round::kSizeAndTime);
        MoveDirectories();

        std::vector<ChangeList::Record>& records = list_.records;
        records.reserve(records.size() + removed_.size() + added_.size());
        for (std::size_t r = 0; r < removed_.size(); ++r) {
            if (removedTaken_[r]) continue;
            const std::size_t a = removedPartner_[r];
            ChangeList::Record change;
            change.old = removed_[r];
            if (a == kNoPartner) {
                change.kind = ChangeKind::kRemoved;
            } else {
                change.kind = ChangeKind::kMoved;
                change.now = added_[a];
                change.guessed = guessedPair_[r];
            }
            records.push_back(change);
        }
        for (std::size_t a = 0; a < added_.size(); ++a) {
            if (addedTaken_[a] || addedPartner_[a] != kNoPartner) continue;
            ChangeList::Record change;
            change.kind = ChangeKind::kAdded;
            change.now = added_[a];
            records.push_back(change);
        }
        records.insert(records.end(), directoryMoves_.begin(), directoryMoves_.end());
        const ChangeList& list = list_;
        std::stable_sort(records.begin(), records.end(),
                         [&list](const ChangeList::Record& a, const ChangeList::Record& b) {
                             return list.PathOf(a) < list.PathOf(b);
                         });
        CompareResult result;
        for (const ChangeList::Record& change : records) {
            switch (change.kind) {
            case ChangeKind::kAdded: ++result.counts.added; break;
            case ChangeKind::kRemoved: ++result.counts.removed; break;
            case ChangeKind::kChanged: ++result.counts.changed; break;
            case ChangeKind::kMoved: ++result.counts.moved; break;
            }
        }
        result.changes = std::move(list_);
        result.notEntered = notEntered_;
        return result;
    }

private:
    static constexpr std::uint8_t kUnseen = 0, kSeen = 1, kUnknown = 2;
    static constexpr std::size_t kNoPartner = SIZE_MAX;

    std::string_view RemovedPath(std::size_t r) const { return list_.old.Path(removed_[r]); }
    std::string_view AddedPath(std::size_t a) const { return list_.now.Path(added_[a]); }

    // Pairs each removed file with the added one whose key it shares, where
    // exactly one of each holds that key: two copies of a file leave no
    // way to tell which went where, so they stay removed and added.
    void PairFiles(Round round) {
        struct Holder {
            std::string_view key;
            bool added;
            std::size_t at;
        };
        // The keys of this round that are made, not read off an entry; each
        // in place before any is looked at (the holders view them).
        std::vector<std::string> made;
        if (round == Round::kSizeAndTime) made.reserve(removed_.size() + added_.size());
        const auto keyOf = [&made, round](const ComparedEntries& side, std::uint32_t e) -> std::string_view {
            switch (round) {
            case Round::kSha256: return side.Sha256(e);
            case Round::kXxh128: return side.Xxh128(e);
            case Round::kSizeAndTime:
                if (!side.HasSize(e) || !side.HasModified(e)) return std::string_view();
                made.push_back(std::to_string(side.Size(e)) + " " + std::to_string(side.Modified(e)));
                return made.back();
            }
            return std::string_view();
        };
        std::vector<Holder> holders;
        for (std::size_t r = 0; r < removed_.size(); ++r) {
            if (removedPartner_[r] != kNoPartner || list_.old.Kind(removed_[r]) != Kind::kFile) continue;
            const std::string_view key = keyOf(list_.old, removed_[r]);
            if (!key.empty()) holders.push_back({key, false, r});
        }
        for (std::size_t a = 0; a < added_.size(); ++a) {
            if (addedPartner_[a] != kNoPartner || list_.now.Kind(added_[a]) != Kind::kFile) continue;
            const std::string_view key = keyOf(list_.now, added_[a]);
            if (!key.empty()) holders.push_back({key, true, a});
        }
        std::sort(holders.begin(), holders.end(), [](const Holder& x, const Holder& y) { return x.key < y.key; });
        for (std::size_t begin = 0; begin < holders.size();) {
            std::size_t end = begin;
            std::size_t removedCount = 0, addedCount = 0, r = 0, a = 0;
            for (; end < holders.size() && holders[end].key == holders[begin].key; ++end) {
                if (holders[end].added) ++addedCount, a = holders[end].at;
                else ++removedCount, r = holders[end].at;
            }
            begin = end;
            if (removedCount != 1 || addedCount != 1) continue;
            const SameBy same =
                SameFile(list_.old.Entry(removed_[r]), list_.now.Entry(added_[a]), options_.guessMoves);
            // A guess only where no digest both hold could tell them apart.
            if (same == SameBy::kNone || (round == Round::kSizeAndTime && same != SameBy::kGuess)) continue;
            removedPartner_[r] = a;
            addedPartner_[a] = r;
            guessedPair_[r] = same == SameBy::kGuess;
        }
    }

    // A removed directory whose every entry is found, each under the same
    // relative path, below one added directory that holds nothing else is
    // one directory moved: one change instead of one a file. The added
    // directory is the one a file paired above leads to.
    void MoveDirectories() {
        removedTaken_.assign(removed_.size(), false);
        addedTaken_.assign(added_.size(), false);
        // No file moved, no directory either.
        if (std::all_of(removedPartner_.begin(), removedPartner_.end(), [](std::size_t p) { return p == kNoPartner; }))
            return;
        // Views of the added paths, which stay where they are from here on.
        std::unordered_map<std::string_view, std::size_t> addedAt;
        std::vector<std::string_view> addedPaths;
        for (std::size_t a = 0; a < added_.size(); ++a) {
            addedAt.emplace(AddedPath(a), a);
            addedPaths.push_back(AddedPath(a));
        }
        std::sort(addedPaths.begin(), addedPaths.end());
        std::unordered_map<std::uint32_t, std::size_t> removedAt;
        for (std::size_t r = 0; r < removed_.size(); ++r) removedAt.emplace(removedNode_[r], r);
        // Below a removed directory every entry is removed too; kNoPartner
        // where a listing that names one entry twice says otherwise.
        const auto removedOf = [&removedAt](std::uint32_t entry) {
            const auto found = removedAt.find(entry);
            return found == removedAt.end() ? kNoPartner : found->second;
        };

        // Only directories with a paired file below them can have moved
        // whole: marked once, up from each such file, so a tree of removed
        // directories without moves costs one pass, however deep.
        std::vector<bool> pairedBelow(old_.Count(), false);
        for (std::size_t r = 0; r < removed_.size(); ++r) {
            if (removedPartner_[r] == kNoPartner) continue;
            for (std::uint32_t up = old_.Parent(removedNode_[r]); up != ListingIndex::kNone && !pairedBelow[up];
                 up = old_.Parent(up))
                pairedBelow[up] = true;
        }

        // Outermost first: the removed entries come in the listing's order.
        for (std::size_t d = 0; d < removed_.size(); ++d) {
            if (removedTaken_[d] || list_.old.Kind(removed_[d]) != Kind::kDirectory || !list_.old.Entered(removed_[d]))
                continue;
            const std::uint32_t node = removedNode_[d];
            if (!pairedBelow[node]) continue;
            const std::uint32_t end = old_.SubtreeEnd(node);
            const std::string prefix = std::string(RemovedPath(d)) + "/";
            // Where a paired file below it went says where it would have gone.
            std::string to;
            for (std::uint32_t below = node + 1; below < end && to.empty(); ++below) {
                const std::size_t r = removedOf(below);
                if (r == kNoPartner) break;
                if (removedPartner_[r] == kNoPartner) continue;
                const std::string relative = std::string(RemovedPath(r).substr(prefix.size()));
                const std::string there(AddedPath(removedPartner_[r]));
                if (there.size() > relative.size() + 1 &&
                    there.compare(there.size() - relative.size() - 1, std::string::npos, "/" + relative) == 0)
                    to = there.substr(0, there.size() - relative.size() - 1);
                else
                    break;
            }
            if (to.empty()) continue;
            const auto target = addedAt.find(to);
            if (target == addedAt.end() || addedTaken_[target->second]) continue;
            const std::uint32_t into = added_[target->second];
            if (list_.now.Kind(into) != Kind::kDirectory || !list_.now.Entered(into)) continue;
            // Nothing else below the new one.
            const std::string below = to + "/";
            const std::string pastBelow = to + "0";  // '0' follows '/'
            const auto first = std::lower_bound(addedPaths.begin(), addedPaths.end(), std::string_view(below));
            const auto last = std::lower_bound(addedPaths.begin(), addedPaths.end(), std::string_view(pastBelow));
            if (static_cast<std::size_t>(last - first) != end - node - 1) continue;
            bool whole = true, guessed = false;
            std::vector<std::size_t> taken;
            for (std::uint32_t entry = node + 1; entry < end && whole; ++entry) {
                const std::size_t r = removedOf(entry);
                if (r == kNoPartner) {
                    whole = false;
                    break;
                }
                const auto there = addedAt.find(below + std::string(RemovedPath(r).substr(prefix.size())));
                if (there == addedAt.end() || addedTaken_[there->second]) {
                    whole = false;
                    break;
                }
                const ComparedEntry was = list_.old.Entry(removed_[r]);
                const ComparedEntry now = list_.now.Entry(added_[there->second]);
                const std::size_t partner = removedPartner_[r];
                // An added entry paired with a file from elsewhere is that file's.
                const std::size_t claimedBy = addedPartner_[there->second];
                if (claimedBy != kNoPartner && claimedBy != r) {
                    whole = false;
                    break;
                }
                switch (was.kind) {
                case Kind::kFile: {
                    const SameBy same = SameFile(was, now, options_.guessMoves);
                    whole = same != SameBy::kNone && (partner == kNoPartner || partner == there->second);
                    guessed = guessed || same == SameBy::kGuess;
                    break;
                }
                case Kind::kLink:
                    whole = now.kind == Kind::kLink && was.hasTarget && now.hasTarget && was.target == now.target;
                    break;
                case Kind::kDirectory:
                    whole = now.kind == Kind::kDirectory && was.entered && now.entered;
                    break;
                }
                taken.push_back(there->second);
            }
            if (!whole) continue;
            for (std::uint32_t entry = node; entry < end; ++entry) removedTaken_[removedOf(entry)] = true;
            addedTaken_[target->second] = true;
            for (const std::size_t a : taken) addedTaken_[a] = true;
            ChangeList::Record move;
            move.kind = ChangeKind::kMoved;
            move.old = removed_[d];
            move.now = into;
            move.guessed = guessed;
            directoryMoves_.push_back(move);
        }
    }

    const ListingIndex& old_;
    const CompareOptions& options_;
    std::vector<std::uint8_t> seen_;  // each OLD entry: unseen (removed), seen, or below a directory not entered
    ChangeList list_;                 // the entries kept, and the changed ones' records as they are found
    std::vector<std::uint32_t> added_;        // in list_.now
    std::vector<std::uint32_t> removed_;      // in list_.old, in OLD's order
    std::vector<std::uint32_t> removedNode_;  // each removed entry's number in OLD
    std::vector<std::size_t> removedPartner_;  // the added file a removed one moved to
    std::vector<std::size_t> addedPartner_;
    std::vector<bool> guessedPair_;
    std::vector<bool> removedTaken_;  // part of a directory moved whole
    std::vector<bool> addedTaken_;
    std::vector<ChangeList::Record> directoryMoves_;
    std::size_t notEntered_ = 0;
};

ComparedListingState StateOf(const ReadReport& report) {
    ComparedListingState state;
    state.hasReport = report.found;
    state.complete = report.complete;
    state.stopped = report.stopped;
    return state;
}

}  // namespace

Change ChangeList::At(std::size_t at) const {
    const Record& record = records[at];
    Change change;
    change.kind = record.kind;
    change.guessed = record.guessed;
    change.path = std::string(PathOf(record));
    change.hasOld = record.kind != ChangeKind::kAdded;
    change.hasNew = record.kind != ChangeKind::kRemoved;
    if (change.hasOld) change.old = old.Entry(record.old);
    if (change.hasNew) change.now = now.Entry(record.now);
    if (record.kind == ChangeKind::kMoved) change.to = std::string(now.Path(record.now));
    return change;
}

unsigned ChangedDetails(const ComparedEntry& old, const ComparedEntry& now) {
    if (old.kind != now.kind) return kTypeChanged;
    if (old.kind == Kind::kDirectory) return 0;
    unsigned details = 0;
    if (old.hasSize && now.hasSize && old.size != now.size) details |= kSizeChanged;
    if (old.hasModified && now.hasModified && old.modified != now.modified) details |= kModifiedChanged;
    if (old.hasTarget && now.hasTarget && old.target != now.target) details |= kTargetChanged;
    if (BothSha256(old, now) && old.sha256 != now.sha256) details |= kSha256Changed;
    if (BothXxh128(old, now) && old.xxh128 != now.xxh128) details |= kXxh128Changed;
    return details;
}

OldListing::OldListing(std::FILE* listing) {
    try {
        JsonListingReader reader(listing);
        index_ = std::make_unique<ListingIndex>(reader);
    } catch (const ListingReadError& error) {
        throw CompareReadError(true, error);
    }
}

OldListing::~OldListing() = default;

HeldDetails OldListing::Held() const { return index_->Held(); }

CompareResult CompareWithOld(const OldListing& old, std::FILE* newListing, const CompareOptions& options) {
    Comparison comparison(old.Index(), options);
    ReadReport newReport;
    try {
        JsonListingReader reader(newListing);
        comparison.Read(reader);
        newReport = reader.Report();
    } catch (const ListingReadError& error) {
        throw CompareReadError(false, error);
    }
    CompareResult result = comparison.Finish();
    result.old = StateOf(old.Index().Report());
    result.now = StateOf(newReport);
    return result;
}

CompareResult CompareListings(std::FILE* oldListing, std::FILE* newListing, const CompareOptions& options) {
    const OldListing old(oldListing);
    return CompareWithOld(old, newListing, options);
}
