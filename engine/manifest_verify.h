#pragma once
// A checksum manifest (sha256sum's or xxh128sum's lines) held against a
// directory: only the files it names are opened and read, each below the
// directory by the manifest's own path, and what differs comes back as a
// comparison's changes, so it is reported as --compare reports:
//   - path            named, and not there
//   ~ path: sha256 …  named, and its content differs
//   ! path: reason    named, there, and not readable (a link not followed,
//                     no regular file, permissions, ...)
//   + path            there and not named (only where asked: AddUnnamedFiles)
//
// Thread ownership: one thread's; nothing is shared.
#include "listing_compare.h"
#include "platform/fs/sys_path.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

struct VerifyOptions {
    bool followLinks = false;  // a symbolic link the manifest names (or on the way to it) is followed
};

// Whether the stream, at its start, holds a manifest rather than a JSON
// listing: a listing's first character is "{" (or white space). The stream
// is left where it was.
bool LooksLikeManifest(std::FILE* in);

struct VerifyOutcome {
    CompareResult result;
    std::vector<std::string> named;  // every path the manifest names, sorted
};

// Reads the whole manifest first (a line that is no manifest's throws
// ListingReadError naming it, before any file is opened), then opens and
// hashes each named file below directory. The digest's kind is told by the
// first line's digest: 64 hex digits SHA-256, 32 XXH3-128.
VerifyOutcome VerifyManifest(std::FILE* manifest, const SysPath& directory, const VerifyOptions& options);

// Adds "+ path" for each file a JSON listing of the same directory holds
// that the manifest does not name, and takes the listing's completeness.
// Throws ListingReadError where it is not a listing.
void AddUnnamedFiles(VerifyOutcome& outcome, std::FILE* listing);
