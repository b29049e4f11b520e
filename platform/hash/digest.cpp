// Picks a digest's maker by its kind.
#include "platform/hash/digest.h"
#include "platform/hash/digest_makers.h"

const char* DigestName(DigestKind kind) {
    switch (kind) {
    case DigestKind::Sha256: return "sha256";
    case DigestKind::Xxh128: return "xxh128";
    }
    return "";
}

std::unique_ptr<Digest> MakeDigest(DigestKind kind) {
    switch (kind) {
    case DigestKind::Sha256: return MakeSha256Digest();
    case DigestKind::Xxh128: return MakeXxh128Digest();
    }
    // Only a value cast from outside the enumerators gets here: it yields null, whereas a maker
    // that cannot build its digest throws.
    return nullptr;
}
