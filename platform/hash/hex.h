#pragma once
// Bytes as lower-case hex, as checksum tools print digests.
#include <cstddef>
#include <string>

std::string LowerHex(const unsigned char* bytes, std::size_t size);
