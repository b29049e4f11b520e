#pragma once
// Digests of a file's content: bytes fed in chunks, the result as lower-case
// hex. SHA-256 comes from the system's own library (libcrypto on Linux, CNG
// on Windows), XXH3-128 from xxHash; hand-written hashes have no place here.
#include <cstddef>
#include <memory>
#include <string>

// One running digest. Thread ownership: a digest is one thread's at a time
// (a hashing worker keeps its own and reuses it file after file).
class Digest {
public:
    virtual ~Digest() = default;
    Digest() = default;
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    // Feeds the next bytes of the message.
    virtual void Update(const unsigned char* bytes, std::size_t size) = 0;
    // The digest of everything fed since the last start, lower-case hex;
    // the digest starts over, ready for the next message.
    virtual std::string Finish() = 0;
    // Forgets what was fed (a file whose reading failed halfway).
    virtual void Reset() = 0;
};

// The digests there are, by the names the command line and the manifests use.
enum class DigestKind { Sha256, Xxh128 };

// "sha256" or "xxh128".
const char* DigestName(DigestKind kind);
// A new digest of that kind; throws Exception when the system's library
// refuses to make one.
std::unique_ptr<Digest> MakeDigest(DigestKind kind);
