#pragma once
// The makers of each kind of digest, behind MakeDigest: SHA-256 has a twin
// per system (digest_sha256_posix.cpp, digest_sha256_win32.cpp), XXH3-128 is
// one file for both (digest_xxh128.cpp).
#include "platform/hash/digest.h"

std::unique_ptr<Digest> MakeSha256Digest();
std::unique_ptr<Digest> MakeXxh128Digest();
