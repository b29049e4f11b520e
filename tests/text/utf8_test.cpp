// One character at a time: what a valid sequence is, and that any other
// byte stands alone, as the listing's names and the patterns take them.
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace {

struct CharacterCase {
    std::string_view text;
    std::size_t at;
    Surrogates surrogates;
    char32_t codePoint;
    std::size_t length;
    bool valid;
};

constexpr auto kRejected = Surrogates::kRejected;
constexpr auto kAccepted = Surrogates::kAccepted;
using namespace std::string_view_literals;

const CharacterCase kCases[] = {
    {"a"sv, 0, kRejected, U'a', 1, true},
    {"\0x"sv, 0, kRejected, U'\0', 1, true},                            // NUL is a character like any
    {"x\xd0\xb6"sv, 1, kRejected, U'\u0436', 2, true},                  // ж, from inside the text
    {"\xe2\x82\xac"sv, 0, kRejected, U'\u20AC', 3, true},               // €
    {"\xf0\x9f\x98\x80"sv, 0, kRejected, U'\U0001F600', 4, true},       // an emoji
    {"\xf4\x8f\xbf\xbf"sv, 0, kRejected, U'\U0010FFFF', 4, true},       // the last code point
    {"\xd0\xb6"sv, 1, kRejected, U'\uFFFD', 1, false},                  // a continuation byte alone
    {"\xd0"sv, 0, kRejected, U'\uFFFD', 1, false},                      // cut at the text's end
    {"\xe2\x82x"sv, 0, kRejected, U'\uFFFD', 1, false},                 // cut by a byte that does not continue
    {"\xc0\xaf"sv, 0, kRejected, U'\uFFFD', 1, false},                  // overlong '/'
    {"\xe0\x80\xaf"sv, 0, kRejected, U'\uFFFD', 1, false},              // overlong, three bytes
    {"\xf4\x90\x80\x80"sv, 0, kRejected, U'\uFFFD', 1, false},          // past U+10FFFF
    {"\xf8\x88\x80\x80\x80"sv, 0, kRejected, U'\uFFFD', 1, false},      // no such lead byte
    {"\xff"sv, 0, kRejected, U'\uFFFD', 1, false},
    {"\xed\xa0\x80"sv, 0, kRejected, U'\uFFFD', 1, false},              // a surrogate, refused
    {"\xed\xa0\x80"sv, 0, kAccepted, char32_t{0xD800}, 3, true},        // accepted, as WTF-8 has them
    {"\xed\x9f\xbf"sv, 0, kRejected, U'\uD7FF', 3, true},               // just below the surrogates
};

TEST(Utf8, CharacterAtTakesValidSequencesWholeAndOtherBytesAlone) {
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const CharacterCase& c = kCases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        const Utf8Character character = Utf8CharacterAt(c.text, c.at, c.surrogates);
        EXPECT_EQ(static_cast<std::uint32_t>(character.codePoint), static_cast<std::uint32_t>(c.codePoint));
        EXPECT_EQ(character.length, c.length);
        EXPECT_EQ(character.valid, c.valid);
    }
}

}  // namespace
