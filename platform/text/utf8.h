#pragma once
// UTF-8, the one encoder and decoder of the program: whatever reads or
// writes UTF-8 (the code page tables, the window descriptions, the Windows
// command line, the name patterns, the listing's names) goes through here,
// so every part agrees on what is valid and what a character is.
#include <cstddef>
#include <string>
#include <string_view>

// Appends the code point (at most U+10FFFF) in UTF-8. Surrogates are encoded
// like any other code point, which is what WTF-8 does with an unpaired one.
void AppendUtf8(std::string& out, char32_t codePoint);

enum class Surrogates { kRejected, kAccepted };

// The length of the UTF-8 sequence at p (at most `left` bytes), with its code
// point in *codePoint; 0 when the bytes there are not one: overlong forms,
// values past U+10FFFF and cut sequences, and surrogates unless accepted (as
// WTF-8 accepts them).
std::size_t DecodeUtf8(const unsigned char* p, std::size_t left, char32_t* codePoint,
                       Surrogates surrogates = Surrogates::kRejected);

// One character of a text that should be UTF-8, as walking it character by
// character takes it: the code point and byte length of the valid sequence
// (DecodeUtf8's rule) that begins at text[at]; where none begins there, the
// one byte stands alone, as U+FFFD, not valid. `at` must be inside the text.
struct Utf8Character {
    char32_t codePoint;
    std::size_t length;  // 1 to 4; 1 for a byte that is not part of a valid sequence
    bool valid;
};
Utf8Character Utf8CharacterAt(std::string_view text, std::size_t at,
                              Surrogates surrogates = Surrogates::kRejected);

// Appends the bytes as UTF-8: each valid sequence as it is, each byte that is
// not part of one as U+FFFD, the replacement character.
void AppendUtf8Replacing(std::string& out, const char* bytes, std::size_t length);

// Appends UTF-8 text with some characters written another way: each valid
// character that keep(c) accepts as it stands, every other one as
// escape(out, c) writes it, and each byte that is not part of a valid
// sequence as escape(out, U+FFFD). True when the text was valid UTF-8. The
// plain ASCII that most names are goes in runs.
template <class Keep, class Escape>
bool AppendUtf8Escaping(std::string& out, const std::string& text, Keep keep, Escape escape) {
    bool valid = true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t run = at;
        while (run < text.size() && bytes[run] < 0x80 && keep(static_cast<char32_t>(bytes[run]))) ++run;
        if (run > at) {
            out.append(text, at, run - at);
            at = run;
            continue;
        }
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(bytes + at, text.size() - at, &c);
        if (length == 0) {
            valid = false;
            escape(out, char32_t{0xFFFD});
            ++at;
            continue;
        }
        if (keep(c)) out.append(text, at, length);
        else escape(out, c);
        at += length;
    }
    return valid;
}

// Replaces, in place, each character of the UTF-8 text that replace(c)
// names by the one byte `with`. Bytes that are not part of a valid sequence
// stay as they are, and so do WTF-8's surrogates.
template <class Replace>
void ReplaceUtf8Characters(std::string& text, Replace replace, char with) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t out = 0;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = bytes[at];
        std::size_t length = bytes[at] < 0x80 ? 1 : DecodeUtf8(bytes + at, text.size() - at, &c, Surrogates::kAccepted);
        if (length != 0 && replace(c)) {
            text[out++] = with;
            at += length;
            continue;
        }
        if (length == 0) length = 1;
        for (; length > 0; --length) text[out++] = text[at++];
    }
    text.resize(out);
}
