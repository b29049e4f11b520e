#pragma once
// The recursive directory walk: one entry per step, the entry's lines written
// at once, the message pump run after every entry. Memory is bounded by the
// tree's depth (one search record per open directory and one display path)
// and, with read-ahead, the read-ahead's fixed budget.
#include "html_writer.h"
#include "json_writer.h"
#include "listing_writer.h"
#include "window_ops.h"
#include "walk/find.h"

#include <cstdio>
#include <vector>

// A directory's path without the separator that ends it, unless that
// separator is all there is or ends a drive ("/", "C:\\"): without it those
// would name no directory, or another one.
AnsiString PathWithoutFinalSeparator(const std::string& path);
SysString RealPathWithoutFinalSeparator(const SysString& path);

class DirectoryWalk {
public:
    // root is the directory to list as the system names it; rootText is the
    // same path as the listing spells it. Both end with a separator.
    // The walk goes as options say; their statistics, when given, count
    // what it read and what the listing holds.
    DirectoryWalk(std::FILE* stream, WindowOps& windowOps, const SysPath& root, const AnsiString& rootText,
                  NameEncoding encoding, const WalkOptions& options);

    XmlWriter& Xml() { return xml_; }
    TextWriter& Text() { return text_; }
    JsonWriter& Json() { return json_; }
    HtmlWriter& Html() { return html_; }

    // The walk steps over the root. Each reads one entry of the root into rec
    // (owned by the caller), writes its lines (a directory's with all below
    // it), and returns true when it read an entry; the root is listed by one
    // first step and next steps until one returns false. n is the text form's
    // indentation of the entries.
    bool XmlFirstEntry(TSearchRec& rec);
    bool XmlNextEntry(TSearchRec& rec);
    bool TextFirstEntry(TSearchRec& rec, int n);
    bool TextNextEntry(TSearchRec& rec, int n);
    bool JsonFirstEntry(TSearchRec& rec);
    bool JsonNextEntry(TSearchRec& rec);
    bool HtmlFirstEntry(TSearchRec& rec);
    bool HtmlNextEntry(TSearchRec& rec);

    // Whether some directory could not be read (and was reported).
    bool Incomplete() const { return incomplete_; }

private:
    template <class Writer>
    bool Step(Writer& writer, bool first, TSearchRec& rec, int n);
    template <class Writer>
    void WriteEntry(Writer& writer, TSearchRec& rec, int n);
    template <class Writer>
    EntryDetails DetailsOf(Writer& writer, const TSearchRec& rec, bool file);
    // Tells the caller that the directory being listed could not be read.
    template <class Writer>
    void Report(Writer& writer, int error, const TSearchRec& rec);
    template <class Writer>
    void ReportEntry(Writer& writer, const TSearchRec& rec, int error);
    AnsiString DisplayPath(std::size_t length) const;

    std::FILE* stream_;
    WindowOps& windowOps_;
    XmlWriter xml_;
    TextWriter text_;
    JsonWriter json_;
    HtmlWriter html_;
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
    int realNamesMissing_ = 0;  // levels whose real name the walk did not keep: realPath_ is not told
    bool incomplete_ = false;
};
