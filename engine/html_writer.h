#pragma once
// The HTML form of a listing (the command line's --format html): one UTF-8
// page that shows the tree in a browser, with folders to fold and a search
// field. The page's markup, style and script are fixed (listing_page.h); what
// the walk found goes into one element as data lines, written as the walk
// goes, one entry a line, lines ending in LF:
//
//   <script type="text/plain" class="listing">
//   r/home/ann/work
//   m2026-12-15T11:10:59Z
//   ost
//   dsrc\t1765797059
//   fmain.cpp\t1234\t1765797059
//   fa\x3cb\x5c.txt\t0\t1765797059
//   u
//   lcurrent\tsrc/main.cpp\t12\t1765797059
//   dlocked\t1765797059
//   nunreadable
//   !/home/ann/work/locked\tPermission denied
//   u
//   eincomplete
//   </script>
//
// r is the listed directory, m when the listing was made, o the details the
// entries carry ("s" sizes, "t" times); d opens a directory, u closes it, f is
// a file; l is a symbolic link not followed, its target after a tab (empty
// when it could not be read); n, right after a d line, says that directory
// was listed but not entered, and why (max-depth, other-device, loop,
// too-deep, unreadable); ! names what could not be read and why, inside the
// directory being listed; e ends the data: complete, incomplete or stopped.
// After a name (a link's target) come a file's or link's size in bytes and
// an entry's last-write time in seconds since 1970, each after a tab, when
// they were asked for and could be read. A page that knows no l or n line
// passes over it.
//
// The data is cut into elements of about 64 KB, each line whole in one: a
// browser takes in many small elements much faster than one large one.
//
// Names and link targets are data, never markup: the page's script puts them
// into the page as text only, and every character that could end the data element or a line
// ('<', '\\', control characters) is written as \xHH, which the script turns
// back; bytes that are not UTF-8 become U+FFFD.
#include "listing_writer.h"

#include <cstdint>
#include <cstdio>
#include <string>

class HtmlWriter : public ListingWriter {
public:
    explicit HtmlWriter(std::FILE* stream) : ListingWriter(stream, NameEncoding::kUtf8) {}

    // directory is the listed directory as it was given; made is the time
    // the listing was made, in seconds since 1970.
    void Header(const AnsiString& directory, std::int64_t made, bool sizes, bool times);
    void DirectoryOpen(const AnsiString& name, const EntryDetails& details = {});
    void DirectoryClose();
    void File(const AnsiString& name, const EntryDetails& details = {});
    // path could not be read (or its details could not), for reason.
    void Problem(const AnsiString& path, const std::string& reason);

    enum class Ending { kComplete, kIncomplete, kStopped };
    void Trailer(Ending ending);

private:
    void Entry(char kind, const AnsiString& name, const EntryDetails& details);
    // Writes one data line, first ending the data element when it is full.
    void WriteDataLine(const std::string& line);

    std::string line_;
    std::size_t inElement_ = 0;  // bytes of data in the element being written
};
