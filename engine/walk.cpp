#include "walk.h"

#include "content_reuse.h"
#include "exclusion.h"
#include "listing.h"
#include "platform/fs/directory_source.h"
#include "platform/fs/listing_names.h"

DirectoryWalk::DirectoryWalk(ListingForm& form, std::FILE* stream, WindowOps& windowOps, const SysPath& root,
                             const AnsiString& rootText, NameEncoding encoding, const WalkOptions& options)
    : form_(form),
      stream_(stream),
      windowOps_(windowOps),
      root_(root),
      encoding_(encoding),
      options_(options),
      displayPath_(rootText),
      levelEnds_{rootText.str().size()},
      realPath_(root.native()),
      realLevelEnds_{root.native().size()},
      reuseDirectories_{ContentReuse::kTop},
      contents_(options.ReadsContents()
                    ? std::make_unique<DigestPipeline>(
                          options, ContentStopRequested,
                          DigestPipeline::Output{form, [this](const Problem& problem) { ReportNow(problem); },
                                                 [this] { windowOps_.WaitingForContent(displayPath_); }})
                    : nullptr) {}

namespace {

// The one place where what the walk's search gives (its sentinels, the
// loop's depth, why a directory was not entered) becomes problems and the
// reasons the forms give for a directory not entered.

// The problem FindFirst's or FindNext's result (neither 0 nor kFindNoMore)
// stands for.
ProblemKind ProblemOf(int found) {
    return found == kFindLoop      ? ProblemKind::kLoop
           : found == kFindTooDeep ? ProblemKind::kTooDeep
                                   : ProblemKind::kUnreadableDirectory;
}

// Why a subdirectory was listed but not entered, as the JSON and HTML forms
// name it; null when it was entered (empty or not).
const char* NotEnteredReason(int found, const TSearchRec& child) {
    if (found == kFindNoMore) {
        return child.NotEntered == Unentered::kDepthLimit    ? "max-depth"
               : child.NotEntered == Unentered::kOtherDevice ? "other-device"
                                                             : nullptr;
    }
    if (found == 0) return nullptr;
    switch (ProblemOf(found)) {
    case ProblemKind::kLoop:
        return "loop";
    case ProblemKind::kTooDeep:
        return "too-deep";
    default:
        return "unreadable";
    }
}

}  // namespace

void DirectoryWalk::ListRoot() {
    TSearchRec root;
    if (Step(true, root)) {
        while (Step(false, root)) {
        }
    }
    FindClose(root);
    if (contents_) {
        contents_->Finish(StopRequested || std::ferror(stream_));
        if (contents_->Stopped()) StopRequested = true;
    }
}

bool DirectoryWalk::Step(bool first, TSearchRec& rec) {
    // A listing that can no longer be written (a full disk, a closed pipe) is
    // not worth walking on: the walk ends as if stopped, and the run reports
    // the failed write when it closes the listing.
    // A file whose reading was stopped stops the walk.
    if (contents_ && contents_->Stopped()) StopRequested = true;
    if (StopRequested || std::ferror(stream_)) return false;

    // A first step here is the root's: a subdirectory's first entry is read
    // where the directory's own line is written (TellEntry).
    const int found = first ? FindFirst(root_, faAnyFile, rec, encoding_, options_) : FindNext(rec);
    if (found != 0) {
        if (found != kFindNoMore) ReportDirectory(found, rec);
        return false;
    }
    TellEntry(rec);
    return true;
}

// Tells the form the entry rec holds: a directory with everything below it.
// The subdirectory is opened before its own line is written, so that line
// can say whether it was entered.
void DirectoryWalk::TellEntry(TSearchRec& rec) {
    if (rec.IsDotOrDotDot()) {
        // Nothing to write, but the pump still runs for this entry.
    } else if (rec.Attr & faDirectory) {
        EntryDetails details = DetailsOf(rec, false);
        std::string& path = displayPath_.str();
        const std::size_t parentLength = path.size();
        path += rec.Name.str();
        path += PathDelim;
        levelEnds_.push_back(path.size());
        const std::size_t realParentLength = realPath_.size();
        const bool realNameMissing = !AppendRealName(rec, realPath_);
        if (realNameMissing) ++realNamesMissing_;
        realPath_ += static_cast<SysString::value_type>(PathDelim);
        realLevelEnds_.push_back(realPath_.size());
        if (options_.reuse) reuseDirectories_.push_back(options_.reuse->Directory(reuseDirectories_.back(), rec.Name.str()));
        {
            // The search decides whether the directory is entered (a loop,
            // the depth, the device, the options): the recursion here goes
            // no deeper than it lets it.
            TSearchRec child;
            const int found = StopRequested || std::ferror(stream_) ? kFindNoMore : FindFirst(rec, faAnyFile, child);
            details.notEntered = NotEnteredReason(found, child);
            if (contents_) contents_->EnterDirectory(rec.Name, details);
            else form_.EnterDirectory(rec.Name, details);
            if (options_.statistics) ++options_.statistics->directoriesListed;
            if (found == 0) {
                TellEntry(child);
                while (Step(false, child)) {
                }
            } else if (found != kFindNoMore) {
                ReportDirectory(found, child);
            }
            FindClose(child);
        }
        levelEnds_.pop_back();
        path.resize(parentLength);
        realLevelEnds_.pop_back();
        realPath_.resize(realParentLength);
        if (options_.reuse) reuseDirectories_.pop_back();
        if (realNameMissing) --realNamesMissing_;
        if (contents_) contents_->LeaveDirectory(rec.Name);
        else form_.LeaveDirectory(rec.Name);
    } else if (!DirsOnly && !IsExcludedExtension(ExtractFileExt(rec.Name))) {
        EntryDetails details = DetailsOf(rec, true);
        if (rec.IsLink && options_.linkTargets) {
            details.link = true;
            if (rec.LinkError == 0) details.target = &rec.LinkTarget;
            else ReportEntry(rec, rec.LinkError);
        }
        // Counted first: a file a stop then leaves out is taken off again.
        if (options_.statistics) {
            ++options_.statistics->filesListed;
            options_.statistics->bytesListed += rec.Size;
        }
        TellFile(rec, details);
    }

    windowOps_.PumpMessages(displayPath_);
}

// What the options ask to be written of the entry: its size (files) and
// time, unless they could not be read, which is reported.
EntryDetails DirectoryWalk::DetailsOf(const TSearchRec& rec, bool file) {
    EntryDetails details;
    if (!options_.sizes && !options_.times) return details;
    if (rec.DetailsError != 0) {
        ReportEntry(rec, rec.DetailsError);
        return details;
    }
    details.size = options_.sizes && file;
    details.time = options_.times;
    details.bytes = rec.Size;
    details.modified = rec.Modified;
    return details;
}

void DirectoryWalk::TellFile(TSearchRec& rec, const EntryDetails& details) {
    if (!contents_) {
        form_.File(rec.Name, details);
        return;
    }
    // A link not followed is listed as itself: what it points to is not read.
    if (rec.IsLink) {
        contents_->Other(rec.Name, details);
        return;
    }
    if (options_.reuse && !StopRequested) {
        FileDigests digests;
        ContentStamp stamp;
        if (ReusedDigests(rec, digests, stamp)) {
            contents_->Reused(rec.Name, details, digests, stamp);
            return;
        }
    }
    OwnedFile file;
    int error = StopRequested ? 0 : OpenCurrentFile(rec, file);
    // The files in flight hold descriptors: with the process out of them,
    // those files are finished first and the open tried again.
    if (IsOutOfHandles(error) && contents_->CloseFilesInFlight()) error = OpenCurrentFile(rec, file);
    contents_->File(rec.Name, details, std::move(file), error, ProblemAt(rec), rec.Size);
}

// Decided on the file's own identity, size and time (links not followed
// unless the walk follows them): on POSIX what the walk's own read of the
// directory told; on Windows, where a folder's entry may be behind its file
// (a second hard link written through), what the file tells when asked for
// its attributes, its content never opened. A file the walk could not tell
// all of is read.
bool DirectoryWalk::ReusedDigests(const TSearchRec& rec, FileDigests& digests, ContentStamp& stamp) {
    if (!rec.Identified || rec.DetailsError != 0) return false;
    stamp.file.size = rec.Size;
    stamp.file.modifiedNs = rec.ModifiedNs;
    stamp.file.volume = rec.Volume;
    stamp.file.file = rec.FileId;
    if (!OwnStampOfCurrentFile(rec, stamp.file)) return false;
    // Names in the listing's encoding, as the earlier listing spells them.
    return options_.reuse->Find(reuseDirectories_.back(), rec.Name.str(), stamp.file, options_.sha256, options_.xxh128,
                                digests, stamp.hashedAt);
}

Problem DirectoryWalk::ProblemAt(const TSearchRec& rec) const {
    Problem problem;
    problem.path = AnsiString(displayPath_.str() + rec.Name.str());
    SysString realPath = realPath_;
    if (AppendRealName(rec, realPath) && realNamesMissing_ == 0) problem.realPath = std::move(realPath);
    return problem;
}

void DirectoryWalk::ReportEntry(const TSearchRec& rec, int error) {
    Problem problem = ProblemAt(rec);
    problem.kind = ProblemKind::kUnreadableDetails;
    problem.error = SystemCodeError(error);
    Report(problem);
}

void DirectoryWalk::ReportDirectory(int found, const TSearchRec& rec) {
    Problem problem;
    problem.kind = ProblemOf(found);
    problem.path = DisplayPath(displayPath_.str().size());
    const bool realKnown = realNamesMissing_ == 0;
    if (realKnown) problem.realPath = RealPathWithoutFinalSeparator(realPath_);
    if (problem.kind == ProblemKind::kUnreadableDirectory) problem.error = SystemCodeError(found);
    if (problem.kind == ProblemKind::kLoop) {
        const auto depth = static_cast<std::size_t>(rec.LoopDepth);
        problem.loopTarget = DisplayPath(levelEnds_.at(depth));
        if (realKnown) problem.realLoopTarget = RealPathWithoutFinalSeparator(realPath_.substr(0, realLevelEnds_.at(depth)));
    }
    Report(problem);
}

void DirectoryWalk::Report(const Problem& problem) {
    if (contents_) contents_->ProblemFound(problem);
    else ReportNow(problem);
}

// Told to the caller, then to the form (the page names it).
void DirectoryWalk::ReportNow(const Problem& problem) {
    incomplete_ = true;
    windowOps_.ProblemFound(problem);
    form_.ProblemFound(problem);
}

// The first length bytes of the display path, less the separator that ends
// them, unless that separator is all there is or ends a drive ("/", "C:\").
AnsiString DirectoryWalk::DisplayPath(std::size_t length) const {
    return PathWithoutFinalSeparator(displayPath_.str().substr(0, length));
}

namespace {

template <class String>
String WithoutFinalSeparator(String path) {
    using Char = typename String::value_type;
    const auto separator = [](Char c) { return c == static_cast<Char>(PathDelim) || c == static_cast<Char>('/'); };
    if (path.size() > 1 && separator(path.back()) && path[path.size() - 2] != static_cast<Char>(':')) path.pop_back();
    return path;
}

}  // namespace

AnsiString PathWithoutFinalSeparator(const std::string& path) { return AnsiString(WithoutFinalSeparator(path)); }

SysString RealPathWithoutFinalSeparator(const SysString& path) { return WithoutFinalSeparator(path); }
