/*
 * Writes each byte as two hex digits, high half first: 0x0A gives "0a", and no bytes give empty
 * text.
 */
#include "platform/hash/hex.h"

std::string LowerHex(const unsigned char* bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}
