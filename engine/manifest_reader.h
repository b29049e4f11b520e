#pragma once
// Reading a checksum manifest back (sha256sum's and xxh128sum's lines, as
// the manifest forms write them and as the tools themselves do), line by
// line: a digest, and the path below the manifest's directory as the bytes
// the line names. Escaped lines (a leading backslash: "\\\\", "\\n", "\\r" in
// the path) are read as the tools read them; a " *" before the path (the
// tools' binary mode) is taken as the two spaces are.
//
// Thread ownership: one thread's, as the stream is.
#include "json_listing_reader.h"

#include <cstddef>
#include <cstdio>
#include <string>

struct ManifestLine {
    std::string digest;  // lower-case hex
    std::string path;    // its bytes, '/' between names
};

class ManifestReader {
public:
    // digestLength: the hex digits a line's digest has (64 for SHA-256, 32
    // for XXH3-128); kDigestLengthOfFirstLine: the first line's digest
    // tells, and must be one of the two. The stream is read once, forward
    // only, so it may be a pipe.
    static constexpr std::size_t kDigestLengthOfFirstLine = 0;
    ManifestReader(std::FILE* in, std::size_t digestLength);
    // The next line into line; false at the end. Throws ListingReadError for a
    // line that is not a manifest's.
    bool Next(ManifestLine& line);
    // The hex digits each line's digest has: once the first line is read,
    // or as given.
    std::size_t DigestLength() const { return digestLength_; }

private:
    std::FILE* in_;
    std::size_t digestLength_;
    std::size_t line_ = 0;
    std::string text_;
};
