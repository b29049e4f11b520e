#pragma once
// UTF-8, the one encoder and decoder of the program: the code page tables,
// the window descriptions and the Windows command line all go through here.
#include <cstddef>
#include <string>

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

// Appends the bytes as UTF-8: each valid sequence as it is, each byte that is
// not part of one as U+FFFD, the replacement character.
void AppendUtf8Replacing(std::string& out, const char* bytes, std::size_t length);
