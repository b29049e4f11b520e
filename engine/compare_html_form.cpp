// The HTML form of a comparison (--compare ... --format html): the listing
// page, its script, style and search, showing NEW's tree with each change
// marked. The data lines are those of the listing page (html_form.cpp), NEW's
// entries in NEW's order, with a few more:
//
//   <script type="text/plain" class="listing">
//   r/home/ann/work
//   ost
//   wold\tcomplete\tmonday.json
//   wnew\tstopped\t/home/ann/work
//   wcounts\t1\t1\t1\t1\t0\t0
//   dsrc\t1765797059
//   fmain.cpp\t1400\t1765797059
//   xc\tsize 1234 -> 1400, modified 2026-12-15T11:10:59Z -> 2026-12-16T09:00:00Z
//   fnew.cpp\t10\t1765797059
//   xa
//   fgone.cpp\t99\t1765700000
//   xr
//   u
//   fREADME\t500\t1765797059
//   xm\tdocs/README
//   estopped
//   </script>
//
// w lines, before the entries, say each side's name as given and how its
// listing ended (complete, incomplete, stopped, or cut when it has no end),
// then the counts: added, removed, changed, moved, unreadable, and
// directories not entered. An x line marks the entry just before it: a
// added, r removed (an entry only OLD held, put where it was: its own
// details are OLD's), c changed (the changes as the text report says them),
// m moved and g moved by a guess (the path it had), ! could not be read
// (why). Entries whose place cannot be found in NEW's tree (NEW cannot be
// read again, a folder that became a file) come last, below the top, each
// named by its whole path. Everything after a tab is page text, escaped as
// names are.
#include "compare_html_form.h"

#include "compare_report.h"
#include "json_listing_reader.h"
#include "listing_page.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kElementBytes = 64 * 1024;
const char kNextElement[] = "</script>\n<script type=\"text/plain\" class=\"listing\">\n";

// The details the page's entry lines carry.
struct PageFields {
    bool sizes = false;
    bool times = false;
    bool sha256 = false;
    bool xxh128 = false;
    template <class Entry>
    void Hold(const Entry& e) {
        sizes = sizes || (e.hasSize && e.kind != ReadEntry::Kind::kDirectory);
        times = times || e.hasModified;
        sha256 = sha256 || !e.sha256.empty();
        xxh128 = xxh128 || !e.xxh128.empty();
    }
};

const char* StateWord(const ComparedListingState& state) {
    if (!state.hasReport) return "cut";
    if (state.stopped) return "stopped";
    return state.complete ? "complete" : "incomplete";
}

class ComparePage {
public:
    ComparePage(const CompareResult& result, std::FILE* out)
        : result_(result), list_(result.changes), paths_(result.changes.paths), ranks_(paths_.Ranks()), out_(out) {
        const auto& records = list_.records;
        for (std::uint32_t r = 0; r < records.size(); ++r)
            (records[r].kind == ChangeKind::kRemoved ? ghosts_ : marks_).push_back(r);
        // Paths are ordered by their ranks, never by making their texts.
        std::sort(marks_.begin(), marks_.end(), [this](std::uint32_t a, std::uint32_t b) {
            const std::uint32_t ra = ranks_[NewNode(a)], rb = ranks_[NewNode(b)];
            return ra != rb ? ra < rb : a < b;
        });
        // A folder's removed entries are found together, by the folder.
        std::sort(ghosts_.begin(), ghosts_.end(), [this](std::uint32_t a, std::uint32_t b) {
            const std::uint32_t fa = ranks_[paths_.Parent(OldNode(a))], fb = ranks_[paths_.Parent(OldNode(b))];
            return fa != fb ? fa < fb : ranks_[OldNode(a)] < ranks_[OldNode(b)];
        });
        done_.assign(records.size(), false);
        for (const ChangeList::Record& record : records) {
            if (record.kind == ChangeKind::kUnreadable) continue;
            if (record.kind != ChangeKind::kAdded) fields_.Hold(list_.old.Entry(record.old));
            if (record.kind != ChangeKind::kRemoved) fields_.Hold(list_.now.Entry(record.now));
        }
    }

    void HoldFields(const ReadEntry& entry) { fields_.Hold(entry); }

    void Begin(const std::string& root, const ComparePageNames& names) {
        std::string line = ListingPageHead();
        line += 'r';
        AppendPageText(line, root);
        line += "\no";
        if (fields_.sizes) line += 's';
        if (fields_.times) line += 't';
        if (fields_.sha256) line += 'H';
        if (fields_.xxh128) line += 'X';
        line += "\nwold\t";
        line += StateWord(result_.old);
        line += '\t';
        AppendPageText(line, names.old);
        line += "\nwnew\t";
        line += NewState();
        line += '\t';
        AppendPageText(line, names.now);
        const CompareCounts& c = result_.counts;
        line += "\nwcounts\t" + std::to_string(c.added) + '\t' + std::to_string(c.removed) + '\t' +
                std::to_string(c.changed) + '\t' + std::to_string(c.moved) + '\t' + std::to_string(c.unreadable) +
                '\t' + std::to_string(result_.notEntered) + '\n';
        Write(line);
    }

    // An entry of NEW's at this path (below the top; kNone: no difference
    // has it), and its marks.
    void Entry(std::uint32_t node, const ReadEntry& entry, const std::string& name) {
        EntryLine(name, entry, entry.reason);
        if (node == PathTable::kNone) return;
        auto at = std::lower_bound(marks_.begin(), marks_.end(), ranks_[node],
                                   [this](std::uint32_t r, std::uint32_t rank) { return ranks_[NewNode(r)] < rank; });
        for (; at != marks_.end() && NewNode(*at) == node; ++at) {
            MarkLine(*at);
            done_[*at] = true;
        }
    }

    void Leave() { Data("u\n"); }

    // The removed entries of the folder at this path (kTop the top), each
    // folder with its own.
    void Ghosts(std::uint32_t folder) {
        if (folder == PathTable::kNone) return;
        for (auto at = FirstIn(folder); at != ghosts_.cend() && paths_.Parent(OldNode(*at)) == folder; ++at)
            if (!done_[*at]) Ghost(*at, false);
    }

    // What found no place in NEW's tree, in the order of the differences,
    // named by its whole path; then the end.
    void End() {
        for (std::uint32_t r = 0; r < list_.records.size(); ++r) {
            if (done_[r]) continue;
            if (list_.records[r].kind == ChangeKind::kRemoved) {
                Ghost(r, true);
                continue;
            }
            done_[r] = true;
            const ChangeList::Record& record = list_.records[r];
            const ComparedEntry entry =
                record.kind == ChangeKind::kUnreadable ? ComparedEntry() : list_.now.Entry(record.now);
            EntryLine(paths_.Path(NewNode(r)), entry, std::string());
            MarkLine(r);
            if (entry.kind == ReadEntry::Kind::kDirectory) Leave();
        }
        std::string line = "e";
        line += NewState();
        line += '\n';
        Data(line);
        Write(ListingPageTail());
    }

    bool Written() const { return ok_; }

private:
    std::uint32_t OldNode(std::uint32_t r) const { return list_.old.PathNode(list_.records[r].old); }
    // Where the entry is in NEW's tree.
    std::uint32_t NewNode(std::uint32_t r) const {
        const ChangeList::Record& record = list_.records[r];
        return record.kind == ChangeKind::kAdded || record.kind == ChangeKind::kMoved ? list_.now.PathNode(record.now)
                                                                                       : OldNode(r);
    }

    const char* NewState() const {
        if (!result_.verified) return StateWord(result_.now);
        return result_.walkIncomplete || result_.counts.unreadable != 0 ? "incomplete" : "complete";
    }

    // A removed entry and, for a folder, every removed entry below it (a
    // stack, not recursion: a tree may be deep).
    void Ghost(std::uint32_t first, bool wholePath) {
        struct Open {
            std::uint32_t folder;
            std::vector<std::uint32_t>::const_iterator next;  // its first removed entry not yet looked at
        };
        std::vector<Open> open;
        std::uint32_t r = first;
        for (;;) {
            done_[r] = true;
            const std::uint32_t node = OldNode(r);
            const ComparedEntry entry = list_.old.Entry(list_.records[r].old);
            EntryLine(wholePath ? paths_.Path(node) : std::string(paths_.Name(node)), entry, std::string());
            Data("xr\n");
            wholePath = false;
            if (entry.kind == ReadEntry::Kind::kDirectory) open.push_back({node, FirstIn(node)});
            // The next removed entry in the innermost open folder; a folder
            // with none left closes.
            bool found = false;
            while (!open.empty() && !found) {
                Open& top = open.back();
                while (top.next != ghosts_.cend() && done_[*top.next] && paths_.Parent(OldNode(*top.next)) == top.folder)
                    ++top.next;
                if (top.next != ghosts_.cend() && paths_.Parent(OldNode(*top.next)) == top.folder) {
                    r = *top.next++;
                    found = true;
                } else {
                    open.pop_back();
                    Leave();
                }
            }
            if (!found) return;
        }
    }

    // The first removed entry whose folder is at this path.
    std::vector<std::uint32_t>::const_iterator FirstIn(std::uint32_t folder) const {
        return std::lower_bound(ghosts_.cbegin(), ghosts_.cend(), ranks_[folder], [this](std::uint32_t g, std::uint32_t rank) {
            return ranks_[paths_.Parent(OldNode(g))] < rank;
        });
    }

    template <class Entry>
    void EntryLine(const std::string& name, const Entry& e, const std::string& reason) {
        const char kind = e.kind == ReadEntry::Kind::kDirectory ? 'd' : e.kind == ReadEntry::Kind::kLink ? 'l' : 'f';
        line_ = kind;
        AppendPageText(line_, name);
        if (kind == 'l') {
            line_ += '\t';
            if (e.hasTarget) AppendPageText(line_, e.target);
        }
        const std::size_t named = line_.size();
        // Each field in its place; an empty one where a detail is not known,
        // but none at the end, where the page would read an empty number.
        const bool digests = kind == 'f' && (fields_.sha256 || fields_.xxh128);
        if (kind != 'd' && fields_.sizes) line_ += '\t' + (e.hasSize ? std::to_string(e.size) : std::string());
        if (fields_.times) line_ += '\t' + (e.hasModified ? std::to_string(e.modified) : std::string());
        if (digests) {
            if (fields_.sha256) line_ += '\t' + e.sha256;
            if (fields_.xxh128) line_ += '\t' + e.xxh128;
        } else {
            while (line_.size() > named && line_.back() == '\t') line_.pop_back();
        }
        line_ += '\n';
        if (kind == 'd' && !e.entered) {
            line_ += 'n';
            AppendPageText(line_, reason.empty() ? std::string("not-entered") : reason);
            line_ += '\n';
        }
        Data(line_);
    }

    void MarkLine(std::uint32_t r) {
        const ChangeList::Record& record = list_.records[r];
        std::string line = "x";
        switch (record.kind) {
        case ChangeKind::kAdded: line += 'a'; break;
        case ChangeKind::kRemoved: line += 'r'; break;
        case ChangeKind::kChanged:
            line += "c\t";
            AppendPageText(line, ChangedDetailsText(list_.At(r)));
            break;
        case ChangeKind::kMoved:
            line += record.guessed ? "g\t" : "m\t";
            AppendPageText(line, paths_.Path(OldNode(r)));
            break;
        case ChangeKind::kUnreadable:
            line += "!\t";
            AppendPageText(line, list_.reasons[record.now]);
            break;
        }
        line += '\n';
        Data(line);
    }

    void Data(const std::string& line) {
        if (inElement_ >= kElementBytes) {
            Write(kNextElement);
            inElement_ = 0;
        }
        inElement_ += line.size();
        Write(line);
    }

    void Write(const std::string& text) { ok_ = std::fwrite(text.data(), 1, text.size(), out_) == text.size() && ok_; }

    const CompareResult& result_;
    const ChangeList& list_;
    const PathTable& paths_;
    const std::vector<std::uint32_t> ranks_;  // each path's place in the order of the paths' bytes
    std::FILE* out_;
    std::vector<std::uint32_t> marks_;   // what is in NEW's tree, by the path there
    std::vector<std::uint32_t> ghosts_;  // removed, by folder, then path
    std::vector<bool> done_;             // written, by record
    PageFields fields_;
    std::string line_;
    std::size_t inElement_ = 0;
    bool ok_ = true;
};

}  // namespace

bool WriteComparePage(const CompareResult& result, std::FILE* newListing, const ComparePageNames& names,
                      std::FILE* out, const ListingFilter* filter) {
    ComparePage page(result, out);
    // NEW is read twice more: once for the details its entries hold (the
    // page says them before the first entry), once for its tree.
    const bool again = newListing != nullptr && std::fseek(newListing, 0, SEEK_SET) == 0;
    std::string root = names.now;
    if (again) {
        try {
            JsonListingReader reader(newListing);
            reader.LeaveOut(filter);
            root = reader.Directory();
            for (auto event = reader.Next(); event != JsonListingReader::Event::kEnd; event = reader.Next())
                if (event != JsonListingReader::Event::kLeave) page.HoldFields(reader.Entry());
        } catch (const ListingReadError&) {
            // Read as far as it goes, as the comparison read it.
        }
    }
    page.Begin(root, names);
    if (again && std::fseek(newListing, 0, SEEK_SET) == 0) {
        using Event = JsonListingReader::Event;
        // The folders open, each its path's node (kNone where no difference
        // lies below it); the top first.
        const PathTable& paths = result.changes.paths;
        std::vector<std::uint32_t> folders{PathTable::kTop};
        try {
            JsonListingReader reader(newListing);
            reader.LeaveOut(filter);
            for (Event event = reader.Next(); event != Event::kEnd; event = reader.Next()) {
                if (event == Event::kLeave) {
                    if (folders.size() == 1) continue;
                    page.Ghosts(folders.back());
                    page.Leave();
                    folders.pop_back();
                    continue;
                }
                const ReadEntry& entry = reader.Entry();
                const std::uint32_t node =
                    folders.back() == PathTable::kNone ? PathTable::kNone : paths.Find(folders.back(), entry.name);
                page.Entry(node, entry, entry.name);
                if (event == Event::kDirectory) folders.push_back(node);
            }
        } catch (const ListingReadError&) {
            // What was read is shown; the rest of the differences come last.
        }
        // A listing cut short leaves folders open: they close here.
        while (folders.size() > 1) {
            page.Ghosts(folders.back());
            page.Leave();
            folders.pop_back();
        }
        page.Ghosts(PathTable::kTop);
    }
    page.End();
    return std::fflush(out) == 0 && page.Written();
}
