// The details a listing holds, guessed from its keys before it is read: what
// the JSON form writes is guessed right wherever the key falls, a name that
// spells a key is no key, and the stream is left where it was.
#include "engine/listing_compare.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct GuessCase {
    const char* name;
    std::string text;
    HeldDetails expected;
};

std::string Entry(const std::string& members) { return "{\"type\": \"file\", \"name\": \"a\"" + members + "}"; }
std::string Listing(const std::string& contents) {
    return "{\"directory\": \"/t\", \"contents\": [" + contents + "],\n\"report\": {\"complete\": true, \"bytes\": 3}}\n";
}

// A name long enough that the key after it falls across the guess's blocks
// of a mebibyte: "modified": begins 4 bytes before the block's end.
std::string KeyAcrossABlock() {
    const std::string before = "{\"directory\": \"/t\", \"contents\": [{\"type\": \"file\", \"name\": \"";
    const std::string after = "\", \"modified\": \"2026-12-15T11:10:59Z\"}],\n\"report\": {\"complete\": true}}\n";
    const std::size_t keyAt = (std::size_t{1} << 20) - 4;
    return before + std::string(keyAt - before.size() - 3, 'n') + after;
}

const GuessCase kCases[] = {
    {"Nothing", Listing(Entry("")), {}},
    {"SizesAndTimes", Listing(Entry(", \"size\": 3, \"modified\": \"2026-12-15T11:10:59Z\"")), {true, true, false, false}},
    {"BothDigests", Listing(Entry(", \"size\": 3, \"sha256\": \"00\", \"xxh128\": \"00\"")), {true, false, true, true}},
    // A name is a string: its quotes are escaped, so what it spells is no key.
    {"NamesThatSpellKeys", Listing("{\"type\": \"file\", \"name\": \"size\"}, {\"type\": \"file\", \"name\": \"\\\"sha256\\\": \"}"),
     {}},
    {"KeyAcrossABlock", KeyAcrossABlock(), {false, true, false, false}},
};

TEST(HeldDetailsGuess, GuessesWhatTheFormWritesAndLeavesTheStreamWhereItWas) {
    const TempTree scratch;
    for (const GuessCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const SysPath path = scratch.Path(c.name);
        WriteFile(path, c.text);
        std::FILE* listing = std::fopen(path.string().c_str(), "rb");
        ASSERT_NE(listing, nullptr);
        ASSERT_EQ(std::fseek(listing, 2, SEEK_SET), 0);
        HeldDetails guessed;
        EXPECT_TRUE(GuessHeldDetails(listing, guessed));
        EXPECT_EQ(guessed.sizes, c.expected.sizes);
        EXPECT_EQ(guessed.times, c.expected.times);
        EXPECT_EQ(guessed.sha256, c.expected.sha256);
        EXPECT_EQ(guessed.xxh128, c.expected.xxh128);
        EXPECT_EQ(std::ftell(listing), 2);
        std::fclose(listing);
    }
}

}  // namespace
