#pragma once
// The recursive directory walk: one entry per step, the entry told to the
// listing's form at once, the message pump run after every entry. Memory is
// bounded by the tree's depth (one search record per open directory and one
// display path) and, with read-ahead, the read-ahead's fixed budget.
#include "digest_pipeline.h"
#include "listing_form.h"
#include "problem.h"
#include "window_ops.h"
#include "walk/find.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// A directory's path without the separator that ends it, unless that
// separator is all there is or ends a drive ("/", "C:\\"): without it those
// would name no directory, or another one.
AnsiString PathWithoutFinalSeparator(const std::string& path);
SysString RealPathWithoutFinalSeparator(const SysString& path);

class DirectoryWalk {
public:
    // root is the directory to list as the system names it; rootText is the
    // same path as the listing spells it. Both end with a separator. What
    // the walk finds goes to form; stream is the listing's, whose failure
    // ends the walk. The walk goes as options say; their statistics, when
    // given, count what it read and what the listing holds.
    DirectoryWalk(ListingForm& form, std::FILE* stream, WindowOps& windowOps, const SysPath& root,
                  const AnsiString& rootText, NameEncoding encoding, const WalkOptions& options);

    // Tells the form every entry of the root, each directory with all below
    // it, until the last one or the stop.
    void ListRoot();

    // Whether something could not be read (and was reported).
    bool Incomplete() const { return incomplete_; }

private:
    // Reads one entry into rec (the root's first when first) and tells it;
    // false when there was none to read.
    bool Step(bool first, TSearchRec& rec);
    void TellEntry(TSearchRec& rec);
    EntryDetails DetailsOf(const TSearchRec& rec, bool file);
    // The directory being listed could not be read, or was not entered:
    // found is what FindFirst or FindNext gave for it.
    void ReportDirectory(int found, const TSearchRec& rec);
    // A file's line; with digests asked for, it waits for its content to be
    // read (the file is opened here, by the walk, relative to its directory).
    void TellFile(TSearchRec& rec, const EntryDetails& details);
    // With an earlier listing to reuse: whether it gives the file's digests
    // (and the stamp they are told with).
    bool ReusedDigests(const TSearchRec& rec, FileDigests& digests, ContentStamp& stamp);
    // Something of the entry rec holds could not be read: its details, a
    // link's target; error is the system's code.
    void ReportEntry(const TSearchRec& rec, int error);
    // A problem about the entry rec holds, its path and real path filled in.
    Problem ProblemAt(const TSearchRec& rec) const;
    // In the walk's order: at once, or after the files before it were read.
    void Report(const Problem& problem);
    void ReportNow(const Problem& problem);
    AnsiString DisplayPath(std::size_t length) const;

    ListingForm& form_;
    std::FILE* stream_;
    WindowOps& windowOps_;
    const SysPath& root_;
    const NameEncoding encoding_;
    const WalkOptions& options_;
    // The directory being listed, as the listing spells it: for the pump and
    // for reports. Grows and shrinks with the recursion; levelEnds_ holds its
    // length at each depth, so a loop's target can be named.
    AnsiString displayPath_;
    std::vector<std::size_t> levelEnds_;
    // The same path as the system names it, for the reports alone; its
    // length at each depth in realLevelEnds_.
    SysString realPath_;
    std::vector<std::size_t> realLevelEnds_;
    // With an earlier listing to reuse: its node of each directory entered,
    // the innermost last (ContentReuse::kNone where it holds none there), so
    // a file is looked up by its directory and its name, never by its path.
    std::vector<std::uint32_t> reuseDirectories_;
    int realNamesMissing_ = 0;  // levels whose real name the walk did not keep: realPath_ is not told
    bool incomplete_ = false;
    // With digests asked for: what reads the files, through which
    // everything is told in turn.
    std::unique_ptr<DigestPipeline> contents_;
};
