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

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct VerifyOptions {
    bool followLinks = false;  // a symbolic link the manifest names (or on the way to it) is followed
    // Looked at before each file and each read of it: once set, the verify
    // ends at once, stopped. May be null. Set from wherever a stop is caught.
    const std::atomic<bool>* stop = nullptr;
    // Tests only: called after each read of a file's content that gave bytes.
    std::function<void(std::uint64_t bytesSoFar)> afterRead;
};

// Whether the stream, at its start, holds a manifest rather than a JSON
// listing: a listing's first character is "{" (or white space). The stream
// is left where it was.
bool LooksLikeManifest(std::FILE* in);

struct VerifyOutcome {
    CompareResult result;
    // Every file the manifest names, by the names below the directory it
    // leads through ("./a" as "a"), sorted.
    std::vector<std::string> named;
    // The stop flag ended the verify before every named file was checked:
    // result holds only part of the answer and is not to be reported.
    bool stopped = false;
};

// Reads the whole manifest first (a line that is no manifest's throws
// ListingReadError naming it, before any file is opened), then opens and
// hashes each named file below directory. The digest's kind is told by the
// first line's digest: 64 hex digits SHA-256, 32 XXH3-128. The stream is read
// once, forward only: it may be a pipe.
VerifyOutcome VerifyManifest(std::FILE* manifest, const SysPath& directory, const VerifyOptions& options);

// Adds "+ path" for each file a JSON listing of the same directory holds
// that the manifest does not name, and takes the listing's completeness.
// Throws ListingReadError where it is not a listing.
void AddUnnamedFiles(VerifyOutcome& outcome, std::FILE* listing);
