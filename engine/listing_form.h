#pragma once
// A form of the listing: what the walk tells it, in the order it walks.
// Each form lives in a file of its own (xml_form.cpp, text_form.cpp,
// json_form.cpp, html_form.cpp, manifest_form.cpp for the two checksum
// manifests, each with a sample of what it writes) and
// is named, with how to make it, in the table of forms (listing_formats.h).
// A form writes into the run's ListingBuffer and belongs, as the buffer
// does, to the walk's thread.
#include "problem.h"
#include "platform/hash/file_stamp.h"
#include "platform/text/ansi_string.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The digests of a file's content that --hash asks for.
struct FileDigests {
    std::string sha256;
    std::string xxh128;
};

// What lets a later listing take a file's digests without reading it again:
// the file as it was when its content was read, and when that was.
struct ContentStamp {
    FileStamp file;
    std::int64_t hashedAt = 0;  // seconds since 1970, UTC
};

// What is written of an entry besides its name; nothing by default. The XML
// and text forms write only the size and time; the JSON and HTML forms also
// tell links and directories not entered apart.
struct EntryDetails {
    bool size = false;  // bytes is written (files)
    bool time = false;  // modified is written
    std::uint64_t bytes = 0;
    std::int64_t modified = 0;  // seconds since 1970, UTC
    // A symbolic link not followed, and its target's bytes (null when they
    // could not be read).
    bool link = false;
    const std::string* target = nullptr;
    // A directory listed but not entered: why ("max-depth", "other-device",
    // "loop", "too-deep", "unreadable"); null for one entered.
    const char* notEntered = nullptr;
    // A file's content digests, lower-case hex, each empty when it was not
    // asked for or could not be made (then a problem says why); null for
    // a directory, or when no digest was asked for.
    const FileDigests* digests = nullptr;
    // With a file's digests: its stamp, where it is known (the JSON form
    // writes it, so the listing can be reused); null otherwise.
    const ContentStamp* stamp = nullptr;
};

// The listed directory, as the forms name it.
struct ListingRoot {
    // The path as the listing spells it, less its last character (the
    // separator): the XML and text forms' label, "" for "/", "C:" for "C:\".
    AnsiString label;
    // The path as given, without a separator at its end unless that is all
    // there is or it ends a drive: "/" stays "/", so the name leads there.
    AnsiString name;
    std::int64_t made = 0;  // when the listing was made, seconds since 1970
    bool sizes = false;     // sizes were asked for
    bool times = false;     // times were asked for
    bool sha256 = false;    // the files' SHA-256 digests were asked for
    bool xxh128 = false;    // the files' XXH3-128 digests were asked for
};

// How the listing ended: what it holds and whether that is everything.
struct ListingReport {
    std::size_t directories = 0;  // below the listed directory
    std::size_t files = 0;
    bool sizes = false;       // sizes were asked for: bytes is told
    std::uint64_t bytes = 0;  // the files' sizes, added up
    bool stopped = false;     // the stop came before the end
    bool incomplete = false;  // something could not be read (and was reported)
    bool Complete() const { return !stopped && !incomplete; }
};

class ListingForm {
public:
    virtual ~ListingForm() = default;
    // Before the first entry.
    virtual void Begin(const ListingRoot& root) = 0;
    // A directory's line, before its entries; details.notEntered says when
    // none follow because it was not entered.
    virtual void EnterDirectory(const AnsiString& name, const EntryDetails& details) = 0;
    virtual void File(const AnsiString& name, const EntryDetails& details) = 0;
    // After a directory's entries (none when it was not entered).
    virtual void LeaveDirectory(const AnsiString& name) = 0;
    // Something in the directory being listed could not be read; told after
    // the line of what it concerns. Most forms say nothing of it.
    virtual void ProblemFound(const Problem&) {}
    // After the last entry, however the walk ended.
    virtual void End(const ListingReport& report) = 0;
};

// Seconds since 1970 as ISO 8601 in UTC, to the second: 2026-12-15T11:10:59Z.
std::string UtcTime(std::int64_t seconds);
