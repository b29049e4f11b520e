#include "walk.h"

#include "exclusion.h"
#include "unreadable_reason.h"
#include "listing.h"
#include "platform/fs/listing_names.h"

DirectoryWalk::DirectoryWalk(std::FILE* stream, WindowOps& windowOps, const SysPath& root, const AnsiString& rootText,
                             NameEncoding encoding, const WalkOptions& options)
    : stream_(stream),
      windowOps_(windowOps),
      xml_(stream, encoding),
      text_(stream, encoding),
      json_(stream),
      html_(stream),
      root_(root),
      encoding_(encoding),
      options_(options),
      displayPath_(rootText),
      levelEnds_{rootText.str().size()},
      realPath_(root.native()),
      realLevelEnds_{root.native().size()} {}

namespace {

// The line kinds the walk writes, for either form: the XML form has no
// indentation and its close line no name.
void DirectoryOpen(XmlWriter& xml, int, const AnsiString& name, const EntryDetails& details) {
    xml.DirectoryOpen(name, details);
}
void DirectoryOpen(TextWriter& text, int n, const AnsiString& name, const EntryDetails& details) {
    text.DirectoryOpen(n, name, details);
}
void DirectoryClose(XmlWriter& xml, int, const AnsiString&) { xml.DirectoryClose(); }
void DirectoryClose(TextWriter& text, int n, const AnsiString& name) { text.DirectoryClose(n, name); }
void File(XmlWriter& xml, int, const AnsiString& name, const EntryDetails& details) { xml.File(name, details); }
void DirectoryOpen(JsonWriter& json, int, const AnsiString& name, const EntryDetails& details) {
    json.DirectoryOpen(name, details);
}
void DirectoryClose(JsonWriter& json, int, const AnsiString&) { json.DirectoryClose(); }
void File(JsonWriter& json, int, const AnsiString& name, const EntryDetails& details) { json.File(name, details); }
void File(TextWriter& text, int n, const AnsiString& name, const EntryDetails& details) {
    text.File(n, name, details);
}
void DirectoryOpen(HtmlWriter& html, int, const AnsiString& name, const EntryDetails& details) {
    html.DirectoryOpen(name, details);
}
void DirectoryClose(HtmlWriter& html, int, const AnsiString&) { html.DirectoryClose(); }
void File(HtmlWriter& html, int, const AnsiString& name, const EntryDetails& details) { html.File(name, details); }

// What could not be read is told to the caller; the page names it too.
template <class Writer>
void Problem(Writer&, const UnreadableDirectory&) {}
void Problem(HtmlWriter& html, const UnreadableDirectory& unreadable) {
    html.Problem(unreadable.path, UnreadableReason(unreadable));
}

}  // namespace

bool DirectoryWalk::XmlFirstEntry(TSearchRec& rec) { return Step(xml_, true, rec, 0); }
bool DirectoryWalk::XmlNextEntry(TSearchRec& rec) { return Step(xml_, false, rec, 0); }
bool DirectoryWalk::TextFirstEntry(TSearchRec& rec, int n) { return Step(text_, true, rec, n); }
bool DirectoryWalk::TextNextEntry(TSearchRec& rec, int n) { return Step(text_, false, rec, n); }
bool DirectoryWalk::JsonFirstEntry(TSearchRec& rec) { return Step(json_, true, rec, 0); }
bool DirectoryWalk::JsonNextEntry(TSearchRec& rec) { return Step(json_, false, rec, 0); }
bool DirectoryWalk::HtmlFirstEntry(TSearchRec& rec) { return Step(html_, true, rec, 0); }
bool DirectoryWalk::HtmlNextEntry(TSearchRec& rec) { return Step(html_, false, rec, 0); }

template <class Writer>
bool DirectoryWalk::Step(Writer& writer, bool first, TSearchRec& rec, int n) {
    // A listing that can no longer be written (a full disk, a closed pipe) is
    // not worth walking on: the walk ends as if stopped, and the run reports
    // the failed write when it closes the listing.
    if (StopRequested || std::ferror(stream_)) return false;

    // A first step here is the root's: a subdirectory's first entry is read
    // where the directory's own line is written (WriteEntry).
    const int found = first ? FindFirst(root_, faAnyFile, rec, encoding_, options_) : FindNext(rec);
    if (found != 0) {
        if (found != kFindNoMore) Report(writer, found, rec);
        return false;
    }
    WriteEntry(writer, rec, n);
    return true;
}

namespace {

// Why a subdirectory was listed but not entered, as the JSON and HTML forms
// name it; null when it was entered (empty or not).
const char* NotEnteredReason(int found, const TSearchRec& child) {
    if (found == kFindNoMore) {
        return child.NotEntered == Unentered::kDepthLimit    ? "max-depth"
               : child.NotEntered == Unentered::kOtherDevice ? "other-device"
                                                             : nullptr;
    }
    return found == 0 ? nullptr : found == kFindLoop ? "loop" : found == kFindTooDeep ? "too-deep" : "unreadable";
}

}  // namespace

// Writes the lines of the entry rec holds: a directory's with everything
// below it. The subdirectory is opened before its own line is written, so
// that line can say whether it was entered.
template <class Writer>
void DirectoryWalk::WriteEntry(Writer& writer, TSearchRec& rec, int n) {
    if (rec.IsDotOrDotDot()) {
        // Nothing to write, but the pump still runs for this entry.
    } else if (rec.Attr & faDirectory) {
        EntryDetails details = DetailsOf(writer, rec, false);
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
        {
            // levelEnds_ holds the root and each directory entered: its size
            // is the depth of the directory opened here.
            TSearchRec child;
            const int found = StopRequested || std::ferror(stream_) ? kFindNoMore
                              : levelEnds_.size() > static_cast<std::size_t>(MaxDirectoryDepth())
                                  ? kFindTooDeep
                                  : FindFirst(rec, faAnyFile, child);
            details.notEntered = NotEnteredReason(found, child);
            DirectoryOpen(writer, n, rec.Name, details);
            if (options_.statistics) ++options_.statistics->directoriesListed;
            if (found == 0) {
                WriteEntry(writer, child, n + 2);
                while (Step(writer, false, child, n + 2)) {
                }
            } else if (found != kFindNoMore) {
                Report(writer, found, child);
            }
            FindClose(child);
        }
        levelEnds_.pop_back();
        path.resize(parentLength);
        realLevelEnds_.pop_back();
        realPath_.resize(realParentLength);
        if (realNameMissing) --realNamesMissing_;
        DirectoryClose(writer, n, rec.Name);
    } else if (!DirsOnly && !IsExcludedExtension(ExtractFileExt(rec.Name))) {
        EntryDetails details = DetailsOf(writer, rec, true);
        if (rec.IsLink && options_.linkTargets) {
            details.link = true;
            if (rec.LinkError == 0) details.target = &rec.LinkTarget;
            else ReportEntry(writer, rec, rec.LinkError);
        }
        File(writer, n, rec.Name, details);
        if (options_.statistics) {
            ++options_.statistics->filesListed;
            options_.statistics->bytesListed += rec.Size;
        }
    }

    windowOps_.PumpMessages(displayPath_);
}

// What the options ask to be written of the entry: its size (files) and
// time, unless they could not be read, which is reported.
template <class Writer>
EntryDetails DirectoryWalk::DetailsOf(Writer& writer, const TSearchRec& rec, bool file) {
    EntryDetails details;
    if (!options_.sizes && !options_.times) return details;
    if (rec.DetailsError != 0) {
        ReportEntry(writer, rec, rec.DetailsError);
        return details;
    }
    details.size = options_.sizes && file;
    details.time = options_.times;
    details.bytes = rec.Size;
    details.modified = rec.Modified;
    return details;
}

// Tells the caller that something of the entry rec holds (in the directory
// being listed) could not be read: its details, a link's target.
template <class Writer>
void DirectoryWalk::ReportEntry(Writer& writer, const TSearchRec& rec, int error) {
    incomplete_ = true;
    UnreadableDirectory unreadable;
    std::string path = displayPath_.str() + rec.Name.str();
    unreadable.path = AnsiString(std::move(path));
    SysString realPath = realPath_;
    if (AppendRealName(rec, realPath) && realNamesMissing_ == 0) unreadable.realPath = std::move(realPath);
    unreadable.error = error;
    windowOps_.DirectoryUnreadable(unreadable);
    Problem(writer, unreadable);
}

template <class Writer>
void DirectoryWalk::Report(Writer& writer, int error, const TSearchRec& rec) {
    incomplete_ = true;
    UnreadableDirectory unreadable;
    unreadable.path = DisplayPath(displayPath_.str().size());
    const bool realKnown = realNamesMissing_ == 0;
    if (realKnown) unreadable.realPath = RealPathWithoutFinalSeparator(realPath_);
    unreadable.error = error;
    if (error == kFindLoop) {
        const auto depth = static_cast<std::size_t>(rec.LoopDepth);
        unreadable.loopTarget = DisplayPath(levelEnds_.at(depth));
        if (realKnown) unreadable.realLoopTarget = RealPathWithoutFinalSeparator(realPath_.substr(0, realLevelEnds_.at(depth)));
    }
    windowOps_.DirectoryUnreadable(unreadable);
    Problem(writer, unreadable);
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
