#include "listing_compare.h"

#include "listing_index.h"
#include "seen_entries.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

using Kind = ReadEntry::Kind;

bool SizesAgree(const ComparedEntry& a, const ComparedEntry& b) { return !(a.hasSize && b.hasSize) || a.size == b.size; }
// Of what a listing read says (ReadEntry) or what was kept of it (ComparedEntry) alike.
template <class A, class B>
bool BothSha256(const A& a, const B& b) { return !a.sha256.empty() && !b.sha256.empty(); }
template <class A, class B>
bool BothXxh128(const A& a, const B& b) { return !a.xxh128.empty() && !b.xxh128.empty(); }

template <class A, class B>
unsigned DetailsOf(const A& old, const B& now) {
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

// An empty file: its size says so, or its digest is that of no bytes. Every
// empty file has the same digest (and often the same time), so an empty
// file removed and one added are no evidence of a move.
bool Empty(ReadEntry::Kind kind, bool hasSize, std::uint64_t size, std::string_view sha256, std::string_view xxh128) {
    static constexpr std::string_view kEmptySha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    static constexpr std::string_view kEmptyXxh128 = "99aa06d3014798d86001c324468d497f";
    return kind == Kind::kFile && ((hasSize && size == 0) || sha256 == kEmptySha256 || xxh128 == kEmptyXxh128);
}

// The rounds of pairing removed with added files, each by one key; a key
// that is empty takes the file out of the round.
enum class Round { kSha256, kXxh128, kSizeAndTime };

// One listing read one event ahead, its read errors said as OLD's or NEW's.
class Cursor {
public:
    Cursor(std::FILE* listing, bool isOld, const CompareOptions& options)
        : reader_(Opened(listing, isOld)), isOld_(isOld), poll_(options.stopped) {
        reader_.LeaveOut(options.filter);
        Advance();
    }
    JsonListingReader::Event Current() const { return event_; }
    const ReadEntry& Entry() const { return reader_.Entry(); }
    const ReadReport& Report() const { return reader_.Report(); }
    void Advance() {
        poll_.Tick();
        try {
            event_ = reader_.Next();
        } catch (const ListingReadError& error) {
            throw CompareReadError(isOld_, error);
        }
    }

private:
    static JsonListingReader Opened(std::FILE* listing, bool isOld) {
        try {
            return JsonListingReader(listing);
        } catch (const ListingReadError& error) {
            throw CompareReadError(isOld, error);
        }
    }

    JsonListingReader reader_;
    bool isOld_;
    StopPoll poll_;
    JsonListingReader::Event event_ = JsonListingReader::Event::kEnd;
};

// The directories open as a listing is read. Each one's node in the paths
// is made only once something below it is kept (a difference), so a
// directory that only passes costs its name while it is open.
class OpenNames {
public:
    explicit OpenNames(PathTable& paths) : paths_(&paths), open_{{PathTable::kTop, 0}} {}
    // path: the directory's node where it is made already, else kNone.
    void Enter(std::string_view name, std::uint32_t path) {
        open_.push_back({path, names_.size()});
        names_.append(name);
    }
    void Leave() {
        names_.resize(open_.back().nameAt);
        open_.pop_back();
    }
    // The innermost directory's node, made (with those around it that are
    // not yet) where it is not yet: each once while it is open.
    std::uint32_t Path() {
        std::size_t from = open_.size() - 1;
        while (open_[from].path == PathTable::kNone) --from;
        for (std::size_t level = from + 1; level < open_.size(); ++level) {
            const std::size_t end = level + 1 < open_.size() ? open_[level + 1].nameAt : names_.size();
            open_[level].path = paths_->Child(
                open_[level - 1].path, std::string_view(names_).substr(open_[level].nameAt, end - open_[level].nameAt));
        }
        return open_.back().path;
    }

private:
    struct Open {
        std::uint32_t path;
        std::size_t nameAt;  // its name in names_, up to the next one's
    };
    PathTable* paths_;
    std::vector<Open> open_;
    std::string names_;  // the open directories' names back to back
};

class Comparison {
public:
    // OLD from its index, NEW read against it (Read).
    Comparison(const ListingIndex& old, const CompareOptions& options)
        : index_(&old), options_(options), seen_(std::make_unique<SeenEntries>(old)) {}
    // Both read side by side (Merge).
    explicit Comparison(const CompareOptions& options) : options_(options) {}

    void Read(JsonListingReader& reader) {
        const ListingIndex& old = *index_;
        struct Frame {
            std::uint32_t old;  // OLD's directory at the same path; kNone where OLD has none
            bool unknown;       // one listing did not enter it: nothing below is compared
            std::uint32_t next;  // where OLD's next entry in it would be, were the two in the same order
        };
        std::vector<Frame> open{{ListingIndex::kTop, false, ListingIndex::kTop + 1}};
        OpenNames names(list_.paths);
        StopPoll poll(options_.stopped);
        for (;;) {
            poll.Tick();
            const JsonListingReader::Event event = reader.Next();
            if (event == JsonListingReader::Event::kEnd) return;
            if (event == JsonListingReader::Event::kLeave) {
                open.pop_back();
                names.Leave();
                continue;
            }
            const ReadEntry& entry = reader.Entry();
            const Frame frame = open.back();
            Frame inside{ListingIndex::kNone, frame.unknown, ListingIndex::kNone};
            std::uint32_t at = PathTable::kNone;
            if (!frame.unknown) {
                const std::uint32_t found = frame.old == ListingIndex::kNone
                                                ? ListingIndex::kNone
                                                : old.Find(frame.old, entry.name, frame.next);
                if (found != ListingIndex::kNone) open.back().next = old.SubtreeEnd(found);
                if (found == ListingIndex::kNone) {
                    at = list_.paths.Child(names.Path(), entry.name);
                    added_.push_back(list_.now.Add(at, entry));
                } else {
                    seen_->See(found);
                    const ListingIndex::View was = old.Viewed(found);
                    if (DetailsOf(was, entry) != 0) {
                        at = list_.paths.Child(names.Path(), entry.name);
                        ChangeList::Record change;
                        change.kind = ChangeKind::kChanged;
                        change.old = list_.old.Add(at, old.Entry(found));
                        change.now = list_.now.Add(ComparedEntries::kNoPath, entry);
                        list_.records.push_back(change);
                    }
                    if (was.kind == Kind::kDirectory && entry.kind == Kind::kDirectory) {
                        inside.old = found;
                        inside.next = found + 1;
                        if (!was.entered || !entry.entered) {
                            ++notEntered_;
                            inside.unknown = true;
                            seen_->NothingComparedBelow(found);
                        }
                    }
                }
            }
            if (event == JsonListingReader::Event::kDirectory) {
                open.push_back(inside);
                names.Enter(entry.name, at);
            }
        }
    }

    // Both listings side by side, each directory's entries in the order of
    // their names' bytes: an entry only one holds is added or removed with
    // everything below it, one both hold is compared and, both directories
    // entered, both go into it. Throws ListingsNotSorted at a name not after
    // the one before it.
    void Merge(Cursor& old, Cursor& now) {
        using Event = JsonListingReader::Event;
        struct Level {
            std::string lastOld, lastNew;  // the names read last in it; empty before the first
            bool anyOld = false, anyNew = false;
        };
        const auto after = [](std::string& last, bool& any, const std::string& name) {
            if (any && !(last < name)) throw ListingsNotSorted();
            last = name;
            any = true;
        };
        std::vector<Level> levels(1);
        OpenNames names(list_.paths);
        for (;;) {
            const bool oldEnds = old.Current() == Event::kLeave || old.Current() == Event::kEnd;
            const bool newEnds = now.Current() == Event::kLeave || now.Current() == Event::kEnd;
            if (oldEnds && newEnds) {
                // Both are in the same directory, so both end it alike.
                if (old.Current() == Event::kEnd || now.Current() == Event::kEnd) return;
                levels.pop_back();
                names.Leave();
                old.Advance();
                now.Advance();
                continue;
            }
            Level& level = levels.back();
            const int order = oldEnds ? 1 : newEnds ? -1 : old.Entry().name.compare(now.Entry().name);
            if (order < 0) {
                after(level.lastOld, level.anyOld, old.Entry().name);
                Below(old, names, true, Side::kRemoved);
                continue;
            }
            if (order > 0) {
                after(level.lastNew, level.anyNew, now.Entry().name);
                Below(now, names, true, Side::kAdded);
                continue;
            }
            after(level.lastOld, level.anyOld, old.Entry().name);
            after(level.lastNew, level.anyNew, now.Entry().name);
            const ReadEntry& was = old.Entry();
            const ReadEntry& is = now.Entry();
            std::uint32_t at = PathTable::kNone;
            if (DetailsOf(was, is) != 0) {
                at = list_.paths.Child(names.Path(), is.name);
                ChangeList::Record change;
                change.kind = ChangeKind::kChanged;
                change.old = list_.old.Add(at, was);
                change.now = list_.now.Add(ComparedEntries::kNoPath, is);
                list_.records.push_back(change);
            }
            const bool bothDirectories = was.kind == Kind::kDirectory && is.kind == Kind::kDirectory;
            const bool unknown = bothDirectories && (!was.entered || !is.entered);
            if (unknown) ++notEntered_;
            if (bothDirectories && !unknown && old.Current() == Event::kDirectory &&
                now.Current() == Event::kDirectory) {
                levels.emplace_back();
                names.Enter(is.name, at);
                old.Advance();
                now.Advance();
                continue;
            }
            // Below one listing's directory alone: removed or added, unless
            // one listing did not enter it; the same where only one holds
            // what is below (a directory that is a file in the other).
            Below(old, names, false, unknown ? Side::kSkipped : Side::kRemoved, at);
            Below(now, names, false, unknown ? Side::kSkipped : Side::kAdded, at);
        }
    }

    CompareResult Finish() {
        if (index_ != nullptr) {
            const ListingIndex& old = *index_;
            std::vector<std::uint32_t> paths(old.Count(), PathTable::kNone);  // each entry's node, once made
            paths[ListingIndex::kTop] = PathTable::kTop;
            std::vector<std::uint32_t> chain;
            for (std::uint32_t entry = 1; entry < old.Count(); ++entry) {
                if (!seen_->Unseen(entry)) continue;
                // The entries come parents first, so the chain up to one
                // made is short but where a removed entry is the first
                // below a directory both hold.
                chain.clear();
                for (std::uint32_t up = entry; paths[up] == PathTable::kNone; up = old.Parent(up)) chain.push_back(up);
                for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                    paths[*it] = list_.paths.Child(paths[old.Parent(*it)], old.Name(*it));
                removed_.push_back(list_.old.Add(paths[entry], old.Entry(entry)));
                removedNode_.push_back(entry);
            }
        }
        seen_.reset();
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
        list_.SortByPath();
        CompareResult result;
        result.changes = std::move(list_);
        result.counts = CountChanges(result.changes);
        result.notEntered = notEntered_;
        result.moveSteps = moveSteps_;
        return result;
    }

private:
    static constexpr std::size_t kNoPartner = SIZE_MAX;

    enum class Side { kRemoved, kAdded, kSkipped };

    // Takes the cursor's entry (with self) or only what is below it (the
    // entry itself already taken) as removed, added or not compared, and
    // moves the cursor past it. names: the directories open down to the one
    // the entry is in; known: the entry's own node where it is made already.
    void Below(Cursor& cursor, OpenNames& names, bool self, Side side, std::uint32_t known = PathTable::kNone) {
        using Event = JsonListingReader::Event;
        struct Taken {
            std::uint32_t removed;  // its number among the removed; kNone for none
            std::uint32_t path;     // its node; kNone where not kept
        };
        const auto take = [&](const ReadEntry& entry, std::uint32_t parent) -> Taken {
            if (side == Side::kSkipped) return {ListingIndex::kNone, PathTable::kNone};
            const std::uint32_t at = list_.paths.Child(names.Path(), entry.name);
            if (side == Side::kAdded) {
                added_.push_back(list_.now.Add(at, entry));
                return {ListingIndex::kNone, at};
            }
            if (removed_.size() >= ListingIndex::kNone - 1) throw std::length_error("more than 4 billion removed");
            const std::uint32_t number = static_cast<std::uint32_t>(removed_.size());
            removed_.push_back(list_.old.Add(at, entry));
            removedNode_.push_back(number);
            removedParent_.push_back(parent);
            removedEnd_.push_back(number + 1);
            return {number, at};
        };
        const Taken first = self ? take(cursor.Entry(), ListingIndex::kNone) : Taken{ListingIndex::kNone, known};
        if (cursor.Current() != Event::kDirectory) {
            cursor.Advance();
            return;
        }
        names.Enter(cursor.Entry().name, first.path);
        std::vector<std::uint32_t> open{first.removed};  // each open directory's number among the removed
        for (cursor.Advance();; cursor.Advance()) {
            switch (cursor.Current()) {
            case Event::kEnd: return;  // not before the top's end: the reader keeps them paired
            case Event::kLeave:
                if (open.back() != ListingIndex::kNone)
                    removedEnd_[open.back()] = static_cast<std::uint32_t>(removed_.size());
                open.pop_back();
                names.Leave();
                if (open.empty()) {
                    cursor.Advance();
                    return;
                }
                break;
            case Event::kEntry: take(cursor.Entry(), open.back()); break;
            case Event::kDirectory: {
                const Taken taken = take(cursor.Entry(), open.back());
                open.push_back(taken.removed);
                names.Enter(cursor.Entry().name, taken.path);
                break;
            }
            }
        }
    }


    static bool EmptyIn(const ComparedEntries& side, std::uint32_t e) {
        return Empty(side.Kind(e), side.HasSize(e), side.Size(e), side.Sha256(e), side.Xxh128(e));
    }

    std::uint32_t RemovedPath(std::size_t r) const { return list_.old.PathNode(removed_[r]); }
    std::uint32_t AddedPath(std::size_t a) const { return list_.now.PathNode(added_[a]); }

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
            if (removedPartner_[r] != kNoPartner || list_.old.Kind(removed_[r]) != Kind::kFile ||
                EmptyIn(list_.old, removed_[r]))
                continue;
            const std::string_view key = keyOf(list_.old, removed_[r]);
            if (!key.empty()) holders.push_back({key, false, r});
        }
        for (std::size_t a = 0; a < added_.size(); ++a) {
            if (addedPartner_[a] != kNoPartner || list_.now.Kind(added_[a]) != Kind::kFile || EmptyIn(list_.now, added_[a]))
                continue;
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
        const PathTable& paths = list_.paths;
        // Each added entry by its path, and how many added entries each path
        // has below it: a path is made after the one it is in, so counting
        // from the last made to the first adds each count to its parent's
        // once, however deep.
        std::unordered_map<std::uint32_t, std::size_t> addedAt;
        std::vector<std::uint32_t> addedBelow(paths.Count(), 0);
        for (std::size_t a = 0; a < added_.size(); ++a) {
            addedAt.emplace(AddedPath(a), a);
            if (AddedPath(a) != PathTable::kTop) ++addedBelow[paths.Parent(AddedPath(a))];
        }
        for (std::uint32_t path = paths.Count() - 1; path > PathTable::kTop; --path)
            if (paths.Parent(path) != PathTable::kTop) addedBelow[paths.Parent(path)] += addedBelow[path];
        // OLD's entries are numbered as its index numbers them, or, read
        // side by side, as the removed entries are (each removed directory's
        // entries all removed, right after it).
        const ListingIndex* const index = index_;
        const auto parentOf = [this, index](std::uint32_t node) {
            return index != nullptr ? index->Parent(node) : removedParent_[node];
        };
        const auto endOf = [this, index](std::uint32_t node) {
            return index != nullptr ? index->SubtreeEnd(node) : removedEnd_[node];
        };
        std::unordered_map<std::uint32_t, std::size_t> removedAt;
        if (index != nullptr)
            for (std::size_t r = 0; r < removed_.size(); ++r) removedAt.emplace(removedNode_[r], r);
        // Below a removed directory every entry is removed too; kNoPartner
        // where a listing that names one entry twice says otherwise.
        const auto removedOf = [&removedAt, index](std::uint32_t entry) -> std::size_t {
            if (index == nullptr) return entry;
            const auto found = removedAt.find(entry);
            return found == removedAt.end() ? kNoPartner : found->second;
        };

        const std::size_t count = removed_.size();
        // Each removed entry's removed directory; kNoPartner for none.
        std::vector<std::size_t> up(count, kNoPartner);
        for (std::size_t r = 0; r < count; ++r) {
            const std::uint32_t parent = parentOf(removedNode_[r]);
            if (parent != ListingIndex::kNone) up[r] = removedOf(parent);
        }
        // Where each removed entry would have gone, worked out once for all:
        // up from each paired file, name by name (its directory went where
        // the added file's did, where the names agree), children before
        // their directories, so a chain costs each entry once however deep.
        // Only directories with a paired file below them can move whole.
        std::vector<std::uint32_t> wentTo(count, PathTable::kNone);
        std::vector<bool> pairedBelow(count, false);
        for (std::size_t r = count; r-- > 0;) {
            ++moveSteps_;
            if (removedPartner_[r] != kNoPartner) wentTo[r] = AddedPath(removedPartner_[r]);
            const std::size_t p = up[r];
            if (p == kNoPartner || wentTo[r] == PathTable::kNone || wentTo[p] != PathTable::kNone) continue;
            const std::uint32_t there = paths.Parent(wentTo[r]);
            if (there == PathTable::kTop || paths.Name(RemovedPath(r)) != paths.Name(wentTo[r])) continue;
            wentTo[p] = there;
            pairedBelow[p] = true;
        }
        // An entry without a place of its own goes where its directory went.
        for (std::size_t r = 0; r < count; ++r) {
            ++moveSteps_;
            const std::size_t p = up[r];
            if (wentTo[r] == PathTable::kNone && p != kNoPartner && wentTo[p] != PathTable::kNone)
                wentTo[r] = paths.Find(wentTo[p], paths.Name(RemovedPath(r)));
        }
        // Which entries are there whole where they went, children before
        // their directories: a directory is, when every entry below it is
        // removed, each of its entries is there whole under a name none of
        // the others has (one to one), and nothing else is below where it
        // went.
        std::vector<std::size_t> target(count, kNoPartner);
        std::vector<bool> whole(count, false), childrenWhole(count, true), guessed(count, false);
        std::vector<std::uint32_t> removedBelow(count, 0);
        std::vector<std::size_t> namedIn(paths.Count(), kNoPartner);  // the directory a path was last met in
        for (std::size_t r = count; r-- > 0;) {
            ++moveSteps_;
            const std::size_t p = up[r];
            if (p != kNoPartner) {
                removedBelow[p] += removedBelow[r] + 1;
                const std::uint32_t path = RemovedPath(r);
                if (namedIn[path] == p) childrenWhole[p] = false;  // a name twice
                namedIn[path] = p;
            }
            const auto at = wentTo[r] == PathTable::kNone ? addedAt.end() : addedAt.find(wentTo[r]);
            if (at == addedAt.end()) {
                if (p != kNoPartner) childrenWhole[p] = false;
                continue;
            }
            target[r] = at->second;
            const ComparedEntry was = list_.old.Entry(removed_[r]);
            const ComparedEntry now = list_.now.Entry(added_[at->second]);
            const std::size_t partner = removedPartner_[r];
            // An added entry paired with a file from elsewhere is that file's.
            const std::size_t claimedBy = addedPartner_[at->second];
            bool there = claimedBy == kNoPartner || claimedBy == r;
            switch (was.kind) {
            case Kind::kFile: {
                const SameBy same = SameFile(was, now, options_.guessMoves);
                there = there && same != SameBy::kNone && (partner == kNoPartner || partner == at->second);
                guessed[r] = guessed[r] || same == SameBy::kGuess;
                break;
            }
            case Kind::kLink:
                there = there && now.kind == Kind::kLink && was.hasTarget && now.hasTarget && was.target == now.target;
                break;
            case Kind::kDirectory: {
                const std::uint32_t node = removedNode_[r];
                const std::uint32_t size = endOf(node) - node - 1;
                there = there && now.kind == Kind::kDirectory && was.entered && now.entered && childrenWhole[r] &&
                        removedBelow[r] == size && addedBelow[wentTo[r]] == size;
                break;
            }
            }
            whole[r] = there;
            if (p == kNoPartner) continue;
            // Under its directory's place, by its own name.
            if (!there || wentTo[p] == PathTable::kNone || paths.Parent(wentTo[r]) != wentTo[p] ||
                paths.Name(wentTo[r]) != paths.Name(RemovedPath(r)))
                childrenWhole[p] = false;
            guessed[p] = guessed[p] || guessed[r];
        }

        // Outermost first: the removed entries come in the listing's order.
        for (std::size_t d = 0; d < count; ++d) {
            ++moveSteps_;
            if (removedTaken_[d] || list_.old.Kind(removed_[d]) != Kind::kDirectory || !pairedBelow[d] || !whole[d] ||
                addedTaken_[target[d]])
                continue;
            const std::uint32_t node = removedNode_[d];
            for (std::uint32_t entry = node; entry < endOf(node); ++entry) {
                ++moveSteps_;
                const std::size_t r = removedOf(entry);
                removedTaken_[r] = true;
                addedTaken_[target[r]] = true;
            }
            ChangeList::Record move;
            move.kind = ChangeKind::kMoved;
            move.old = removed_[d];
            move.now = added_[target[d]];
            move.guessed = guessed[d];
            directoryMoves_.push_back(move);
        }
    }

    const ListingIndex* index_ = nullptr;  // none where both are read side by side
    const CompareOptions& options_;
    std::unique_ptr<SeenEntries> seen_;  // OLD's entries met in NEW (none where both are read side by side)
    ChangeList list_;                 // the entries kept, and the changed ones' records as they are found
    std::vector<std::uint32_t> added_;        // in list_.now
    std::vector<std::uint32_t> removed_;      // in list_.old, in OLD's order
    std::vector<std::uint32_t> removedNode_;  // each removed entry's number in OLD
    // Read side by side: each removed entry's removed directory (kNone for
    // none) and where the removed entries below it end.
    std::vector<std::uint32_t> removedParent_;
    std::vector<std::uint32_t> removedEnd_;
    std::vector<std::size_t> removedPartner_;  // the added file a removed one moved to
    std::vector<std::size_t> addedPartner_;
    std::vector<bool> guessedPair_;
    std::vector<bool> removedTaken_;  // part of a directory moved whole
    std::vector<bool> addedTaken_;
    std::vector<ChangeList::Record> directoryMoves_;
    std::size_t notEntered_ = 0;
    std::uint64_t moveSteps_ = 0;
};

ComparedListingState StateOf(const ReadReport& report) {
    ComparedListingState state;
    state.hasReport = report.found;
    state.complete = report.complete;
    state.stopped = report.stopped;
    return state;
}

}  // namespace

CompareCounts CountChanges(const ChangeList& changes) {
    CompareCounts counts;
    for (const ChangeList::Record& change : changes.records) {
        switch (change.kind) {
        case ChangeKind::kAdded: ++counts.added; break;
        case ChangeKind::kRemoved: ++counts.removed; break;
        case ChangeKind::kChanged: ++counts.changed; break;
        case ChangeKind::kMoved: ++counts.moved; break;
        case ChangeKind::kUnreadable: ++counts.unreadable; break;
        }
    }
    return counts;
}

void ChangeList::Add(const Change& change) {
    Record record;
    record.kind = change.kind;
    record.guessed = change.guessed;
    switch (change.kind) {
    case ChangeKind::kAdded:
        record.now = now.Add(paths.Made(change.path), change.now);
        break;
    case ChangeKind::kUnreadable:
        record.old = old.Add(paths.Made(change.path), ComparedEntry());
        record.now = static_cast<std::uint32_t>(reasons.size());
        reasons.push_back(change.reason);
        break;
    case ChangeKind::kMoved:
        record.old = old.Add(paths.Made(change.path), change.old);
        record.now = now.Add(paths.Made(change.to), change.now);
        break;
    case ChangeKind::kRemoved:
    case ChangeKind::kChanged:
        record.old = old.Add(paths.Made(change.path), change.old);
        if (change.kind == ChangeKind::kChanged) record.now = now.Add(ComparedEntries::kNoPath, change.now);
        break;
    }
    records.push_back(record);
}

void ChangeList::SortByPath() {
    // By each path's place among the paths, which is their texts' order
    // without making them.
    const std::vector<std::uint32_t> ranks = paths.Ranks();
    std::stable_sort(records.begin(), records.end(),
                     [this, &ranks](const Record& a, const Record& b) { return ranks[PathOf(a)] < ranks[PathOf(b)]; });
}

Change ChangeList::At(std::size_t at) const {
    const Record& record = records[at];
    Change change;
    change.kind = record.kind;
    change.guessed = record.guessed;
    change.path = paths.Path(PathOf(record));
    if (record.kind == ChangeKind::kUnreadable) {
        change.reason = reasons[record.now];
        return change;
    }
    change.hasOld = record.kind != ChangeKind::kAdded;
    change.hasNew = record.kind != ChangeKind::kRemoved;
    if (change.hasOld) change.old = old.Entry(record.old);
    if (change.hasNew) change.now = now.Entry(record.now);
    if (record.kind == ChangeKind::kMoved) change.to = paths.Path(now.PathNode(record.now));
    return change;
}

unsigned ChangedDetails(const ComparedEntry& old, const ComparedEntry& now) { return DetailsOf(old, now); }

OldListing::OldListing(std::FILE* listing, std::function<bool()> stopped, const ListingFilter* filter)
    : listing_(listing), stopped_(std::move(stopped)), filter_(filter) {}

OldListing::~OldListing() = default;

const ListingIndex& OldListing::Index() {
    if (!index_) {
        try {
            JsonListingReader reader(listing_);
            reader.LeaveOut(filter_);
            index_ = std::make_unique<ListingIndex>(reader, stopped_);
        } catch (const ListingReadError& error) {
            throw CompareReadError(true, error);
        }
    }
    return *index_;
}

HeldDetails OldListing::Held() { return Index().Held(); }

namespace {

// Where a listing can be read again from: its place now; -1 for a stream
// that cannot go back (a pipe, a terminal).
long ReadAgainFrom(std::FILE* listing) {
    const long at = std::ftell(listing);
    if (at < 0 || std::fseek(listing, at, SEEK_SET) != 0) return -1;
    return at;
}

template <class Source>
CompareResult CompareIndexed(const ListingIndex& old, Source&& newListing, const CompareOptions& options) {
    Comparison comparison(old, options);
    ReadReport newReport;
    try {
        JsonListingReader reader(newListing);
        reader.LeaveOut(options.filter);
        comparison.Read(reader);
        newReport = reader.Report();
    } catch (const ListingReadError& error) {
        throw CompareReadError(false, error);
    }
    CompareResult result = comparison.Finish();
    result.old = StateOf(old.Report());
    result.now = StateOf(newReport);
    return result;
}

}  // namespace

CompareResult CompareSortedListings(std::FILE* oldListing, std::FILE* newListing, const CompareOptions& options) {
    Cursor old(oldListing, true, options);
    Cursor now(newListing, false, options);
    Comparison comparison(options);
    comparison.Merge(old, now);
    CompareResult result = comparison.Finish();
    result.old = StateOf(old.Report());
    result.now = StateOf(now.Report());
    return result;
}

CompareResult CompareWithOld(OldListing& old, std::FILE* newListing, const CompareOptions& options) {
    if (!old.index_) {
        const long oldAt = ReadAgainFrom(old.listing_);
        const long newAt = oldAt < 0 ? -1 : ReadAgainFrom(newListing);
        if (newAt >= 0) {
            try {
                return CompareSortedListings(old.listing_, newListing, options);
            } catch (const ListingsNotSorted&) {
                if (std::fseek(old.listing_, oldAt, SEEK_SET) != 0 || std::fseek(newListing, newAt, SEEK_SET) != 0)
                    throw std::runtime_error("cannot read the listings again");
            }
        }
    }
    return CompareIndexed(old.Index(), newListing, options);
}

CompareResult CompareWithOld(OldListing& old, ByteSource& newListing, const CompareOptions& options) {
    return CompareIndexed(old.Index(), newListing, options);
}

CompareResult CompareListings(std::FILE* oldListing, std::FILE* newListing, const CompareOptions& options) {
    OldListing old(oldListing, options.stopped, options.filter);
    return CompareWithOld(old, newListing, options);
}
