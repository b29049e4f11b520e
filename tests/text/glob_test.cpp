// Whole-name patterns, one at a time and many together: a set of patterns
// says of every name what trying each pattern in turn says.
#include "platform/text/glob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct GlobCase {
    const char* pattern;
    const char* name;
    bool utf8;
    bool matches;
};

// What each kind of pattern takes and refuses.
const GlobCase kCases[] = {
    {"node_modules", "node_modules", false, true},
    {"node_modules", "node_modules2", false, false},
    {"node_modules", "Node_modules", false, false},  // case-sensitive
    {"*.log", "a.log", false, true},
    {"*.log", ".log", false, true},
    {"*.log", "a.log.gz", false, false},
    {"images_raw*", "images_raw", false, true},
    {"images_raw*", "images_ra", false, false},
    {"a*b*c", "aXbYbZc", false, true},
    {"a*b*c", "aXbYbZ", false, false},
    {"?", "x", false, true},
    {"?", "xy", false, false},
    {"?", "\xd0\xb6", false, false},  // ж: two bytes, two characters
    {"?", "\xd0\xb6", true, true},    // ж: one UTF-8 character
    {"[A-C]*", "Bx", false, true},
    {"[A-C]*", "Dx", false, false},
    {"[!A-C]*", "Dx", false, true},
    {"[^A-C]*", "Ax", false, false},
    {"[]x]", "]", false, true},      // a ']' first in a set belongs to it
    {"a]", "a]", false, true},       // a ']' outside a set is itself
    {"abc[", "abc[", false, true},   // an unclosed set: '[' is itself
    {"abc[", "abcx", false, false},
    {"[*]x", "*x", false, true},     // '*' in a set is itself
    {"[*]x", "ax", false, false},
    {"*[0-9]", "file7", false, true},
    {"*[0-9]", "file", false, false},
    {"*", "", false, true},
    {"a*", "", false, false},
    {"*\xd0\xb6", "x\xd0\xb6", true, true},
    {"?", "\xf0\x9f\x98\x80", true, true},   // an emoji: one UTF-8 character
    {"?x", "\xd0x", true, true},                // a cut sequence: its byte alone
    // Bytes that only look like a sequence stand alone, one character each,
    // as the UTF-8 listing shows them: a surrogate, an overlong form, a
    // value past U+10FFFF.
    {"?", "\xed\xa0\x80", true, false},
    {"???", "\xed\xa0\x80", true, true},
    {"?", "\xe0\x80\xaf", true, false},
    {"????", "\xf4\x90\x80\x80", true, true},
};

TEST(Glob, EachKindOfPatternTakesWhatItShould) {
    for (const GlobCase& c : kCases)
        EXPECT_EQ(GlobMatches(c.pattern, c.name, c.utf8), c.matches) << c.pattern << " / " << c.name;
}

// Every case above, as a set of one pattern, and all patterns at once.
TEST(Glob, SetOfOnePatternSaysWhatThePatternSays) {
    for (const GlobCase& c : kCases) {
        const GlobSet set({c.pattern});
        EXPECT_EQ(set.Matches(c.name, c.utf8), c.matches) << c.pattern << " / " << c.name;
    }
    std::vector<std::string> all;
    for (const GlobCase& c : kCases) all.push_back(c.pattern);
    const GlobSet set(all);
    for (const GlobCase& c : kCases) {
        const bool any = std::any_of(all.begin(), all.end(), [&](const std::string& p) { return GlobMatches(p, c.name, c.utf8); });
        EXPECT_EQ(set.Matches(c.name, c.utf8), any) << c.name;
    }
    EXPECT_FALSE(GlobSet(std::vector<std::string>{}).Matches("anything", false));
    EXPECT_TRUE(GlobSet(std::vector<std::string>{}).empty());
}

// A thousand patterns of every kind, of which only some match each name:
// the set agrees with trying them one by one, name by name.
TEST(Glob, ThousandPatternsTogetherAgreeWithEachInTurn) {
    std::vector<std::string> patterns;
    char text[64];
    for (int i = 0; i < 1000; ++i) {
        switch (i % 5) {
        case 0: std::snprintf(text, sizeof text, "name_%04d", i); break;          // a name
        case 1: std::snprintf(text, sizeof text, "dir_%04d*", i); break;          // plain start
        case 2: std::snprintf(text, sizeof text, "*.ext%04d", i); break;          // plain end
        case 3: std::snprintf(text, sizeof text, "p%03d?[0-4]*.t?t", i); break;   // start, sets and '?'
        default: std::snprintf(text, sizeof text, "*%04d*", i); break;            // neither
        }
        patterns.push_back(text);
    }
    const GlobSet set(patterns);
    const std::vector<std::string> names = {
        "name_0000", "name_0005", "name_0001", "name_00050", "dir_0001", "dir_0001_and_more", "dir_0002x",
        "a.ext0002", "b.ext0007", ".ext0007x", "p003x1abc.txt", "p003x7abc.txt", "p008y4.tat", "p008y4.tt",
        "x0004y", "0009", "x0010y", "plain.txt", "", "dir_", "p00", "\xd0\xb6.ext0002",
    };
    const std::vector<std::string> matching = {
        "name_0000", "name_0005", "dir_0001", "dir_0001_and_more", "a.ext0002", "b.ext0007", "p003x1abc.txt",
        "p008y4.tat", "x0004y", "0009", "\xd0\xb6.ext0002",
    };
    for (const std::string& name : names) {
        for (const bool utf8 : {false, true}) {
            const bool any = std::any_of(patterns.begin(), patterns.end(),
                                         [&](const std::string& p) { return GlobMatches(p, name, utf8); });
            EXPECT_EQ(set.Matches(name, utf8), any) << name;
            EXPECT_EQ(any, std::find(matching.begin(), matching.end(), name) != matching.end()) << name;
        }
    }
}

}  // namespace
