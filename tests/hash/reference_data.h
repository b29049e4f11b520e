#pragma once
// Messages with known digests: the published SHA-256 test vectors, and files
// whose digests were taken with sha256sum and xxh128sum (the POSIX tests
// check those tools still agree on the real files).
#include <string>

struct DigestVector {
    const char* name;
    std::string message;
    const char* sha256;
    const char* xxh128;
};

// "", "abc", the 448-bit two-block message, a million 'a' and 1000 'a'.
const DigestVector* ReferenceVectors(std::size_t& count);

// A file's content that is no repetition of a short pattern, of 3 MiB and
// one byte, so reads cross the 1 MiB buffer's boundaries and end on one byte.
std::string LargeFileContent();
extern const char* const LargeFileSha256;
extern const char* const LargeFileXxh128;
