#pragma once
// The JSON form of a listing (the command line's --format json), written as
// the walk goes: always UTF-8, one entry a line, lines ending in LF.
//
//   {"directory": "C:\\Work", "contents": [
//   {"type": "directory", "name": "src", "modified": "2026-12-15T11:10:59Z", "contents": [
//   {"type": "file", "name": "main.cpp", "size": 1234, "modified": "2026-12-15T11:10:59Z"}
//   ]},
//   {"type": "file", "name": "caf\ufffd.txt", "name_bytes": "Y2Fm6S50eHQ="},
//   {"type": "link", "name": "latest", "target": "src/main.cpp", "size": 12},
//   {"type": "directory", "name": "deep", "entered": false, "reason": "max-depth", "contents": []}
//   ],
//   "report": {"directories": 2, "files": 3, "bytes": 1246, "complete": true}}
//
// "size" and "bytes" come with sizes asked for, "modified" with times. A name
// that is not valid UTF-8 has each byte that is not part of a sequence as
// U+FFFD, and its bytes in "name_bytes" (base64), so no name is lost. Every
// character JSON does not allow raw is escaped. A symbolic link not followed
// is a "link" with its "target" written as names are ("target_bytes" where
// not UTF-8; no "target" when it could not be read), its size its own; the
// report counts it among the files. A directory listed but not entered has
// "entered": false and the "reason": "max-depth", "other-device", "loop",
// "too-deep" or "unreadable". A stop or directories that could not be read
// make the report say "complete": false (a stop also "stopped": true); the
// document is whole either way.
#include "listing_writer.h"

#include <cstdint>
#include <cstdio>
#include <string>

class JsonWriter : public ListingWriter {
public:
    explicit JsonWriter(std::FILE* stream) : ListingWriter(stream, NameEncoding::kUtf8) {}

    // directory is the listed directory as it was given.
    void Header(const AnsiString& directory);
    void DirectoryOpen(const AnsiString& name, const EntryDetails& details = {});
    void DirectoryClose();
    void File(const AnsiString& name, const EntryDetails& details = {});

    struct Report {
        std::size_t directories = 0;  // below the listed directory
        std::size_t files = 0;
        bool sizes = false;           // bytes is written
        std::uint64_t bytes = 0;      // the files' sizes, added up
        bool complete = true;
        bool stopped = false;
    };
    void Trailer(const Report& report);

private:
    void BeginElement();
    void Entry(const char* type, const AnsiString& name, const EntryDetails& details);
    void AppendBytesField(const char* key, const std::string& text);

    bool first_ = true;  // nothing yet in the array being written
    std::string line_;
};
