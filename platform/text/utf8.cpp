/*
 * Encodes code points as UTF-8 and reads them back with full validation. Utf8CharacterAt and
 * AppendUtf8Replacing both rest on DecodeUtf8: its 0 for an invalid sequence becomes U+FFFD and a
 * step of one byte, so a walk over bad input still moves forward.
 */
#include "utf8.h"

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        // U+00E9 gives 0xC0 | 0x03 and 0x80 | 0x29, the bytes C3 A9.
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::size_t DecodeUtf8(const unsigned char* p, std::size_t left, char32_t* codePoint, Surrogates surrogates) {
    // Read before left is looked at, so the caller must have at least one byte.
    const unsigned char lead = p[0];
    std::size_t length;
    char32_t value;
    char32_t minimum;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // Must precede the loop, which reads up to p[length - 1] without looking at left again.
    if (length > left) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80. Four bytes can carry
    // values up to 0x1FFFFF, hence the upper bound.
    if (value < minimum || value > 0x10FFFF || (surrogate && surrogates == Surrogates::kRejected)) return 0;
    *codePoint = value;
    return length;
}

Utf8Character Utf8CharacterAt(std::string_view text, std::size_t at, Surrogates surrogates) {
    char32_t codePoint = 0;
    const std::size_t length =
        DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, &codePoint, surrogates);
    if (length == 0) return {U'\uFFFD', 1, false};
    return {codePoint, length, true};
}

void AppendUtf8Replacing(std::string& out, const char* bytes, std::size_t length) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < length;) {
        char32_t codePoint = 0;
        const std::size_t used = DecodeUtf8(p + i, length - i, &codePoint);
        if (used == 0) {
            AppendUtf8(out, U'\uFFFD');
            // Skipping just one byte keeps a good character after a cut sequence: E2 41 gives
            // U+FFFD, then "A".
            ++i;
        } else {
            out.append(bytes + i, used);
            i += used;
        }
    }
}
