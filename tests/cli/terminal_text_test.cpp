// The progress line's text: control characters of every kind made harmless,
// width counted in columns, the path cut from the left to fit.
#include "cli/terminal_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalText, ControlCharactersAndInvalidBytesBecomeQuestionMarks) {
    const struct {
        const char* raw;
        const char* shown;
    } cases[] = {
        {"plain/path", "plain/path"},
        {"a\x1b[2Jb", "a?[2Jb"},         // C0: escape
        {"a\x7f" "b", "a?b"},             // DEL
        {"a\xc2\x9b" "2J", "a?2J"},       // C1 CSI, as UTF-8
        {"a\x9b" "2J", "a?2J"},           // C1 as a raw byte
        {"caf\xc3\xa9", "caf\xc3\xa9"},   // é stays
        {"bad\xff", "bad?"},
        {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},  // 日本 stays
        // Bidirectional controls, which would show what follows them
        // reordered, and the line and paragraph separators.
        {"a\xe2\x80\xaetxt.exe", "a?txt.exe"},  // U+202E right-to-left override
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "????"},  // U+202A-U+202D
        {"\xe2\x81\xa6x\xe2\x81\xa7x\xe2\x81\xa8x\xe2\x81\xa9", "?x?x?x?"},  // U+2066-U+2069 isolates
        {"a\xe2\x80\x8e" "b\xe2\x80\x8f" "c\xd8\x9c", "a?b?c?"},  // U+200E, U+200F, U+061C marks
        {"line\xe2\x80\xa8" "para\xe2\x80\xa9", "line?para?"},  // U+2028, U+2029
        {"zw\xe2\x80\x8bj\xe2\x80\x8d", "zw\xe2\x80\x8bj\xe2\x80\x8d"},  // U+200B, U+200D: harmless, kept
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},                        // 😀 stays
    };
    for (const auto& c : cases) EXPECT_EQ(TerminalText(c.raw), c.shown) << c.raw;
}

TEST(TerminalText, ColumnsCountWideCharactersTwiceAndMarksNever) {
    const struct {
        const char* text;
        std::size_t columns;
    } cases[] = {
        {"abc", 3},
        {"\xe6\x97\xa5\xe6\x9c\xac", 4},          // 日本
        {"e\xcc\x81", 1},                          // e + combining acute
        {"\xd0\x94\xd0\xbe\xd0\xbc", 3},           // Дом
        {"\xf0\x9f\x98\x80", 2},                   // 😀 U+1F600
        {"\xf0\x9f\x9a\x80", 2},                   // 🚀 U+1F680, transport and map symbols
        {"\xf0\x9f\xa5\xb0", 2},                   // 🥰 U+1F970
        {"\xf0\x9f\xaa\x90", 2},                   // 🪐 U+1FA90, symbols and pictographs extended-A
        {"\xf0\x9f\x83\x8f", 2},                   // 🃏 U+1F0CF
        {"\xf0\x9f\x88\x81", 2},                   // 🈁 U+1F201, enclosed ideographic supplement
        {"\xe2\x98\x94\xe2\x9a\xa1\xe2\x9c\x85", 6},  // ☔⚡✅: emoji among the older symbols
        {"\xe2\x98\x80", 1},                       // ☀ U+2600: text presentation, narrow
        {"\xe2\x8c\x9a", 2},                       // ⌚ U+231A
        {"\xe3\x80\x80", 2},                       // ideographic space U+3000, fullwidth
        {"\xef\xbc\xa1", 2},                       // Ａ U+FF21, fullwidth
        {"\xef\xbd\xb1", 1},                       // ｱ U+FF71, halfwidth katakana
        {"\xea\xb0\x80", 2},                       // 가 U+AC00, Hangul syllable
        {"\xe1\x84\x80\xe1\x85\xa1", 2},           // ᄀ + ᅡ: a leading consonant and its vowel, one syllable
        {"\xf0\xa0\x80\x80", 2},                   // U+20000, CJK extension B
        {"a\xe2\x80\x8b" "b", 2},                  // zero-width space
        {"\xd7\x90\xd6\xb8", 1},                   // Hebrew alef + qamats (a mark)
        {"\xe0\xa4\x95\xe0\xa5\x8d", 1},           // क + virama (a mark)
        {"\xe2\x83\x9d", 0},                       // U+20DD enclosing circle
        {"\xef\xb8\x8f", 0},                       // U+FE0F variation selector
    };
    for (const auto& c : cases) EXPECT_EQ(TextColumns(c.text), c.columns) << c.text;
}

// A path of emoji and wide characters, fitted, never takes more columns than
// it is given: on an 80-column terminal the line stays on one row.
TEST(TerminalText, FitOfWideCharactersStaysWithinTheColumns) {
    std::string path = "/photos";
    for (int i = 0; i < 20; ++i) path += "/\xf0\x9f\x9a\x80\xf0\x9f\xaa\x90\xe2\x9c\x85";  // /🚀🪐✅
    EXPECT_EQ(TextColumns(path), 7u + 20u * 7u);
    for (std::size_t columns = 0; columns < 90; ++columns)
        EXPECT_LE(TextColumns(FitFromLeft(path, columns)), columns) << columns;
    EXPECT_GE(TextColumns(FitFromLeft(path, 79)), 78u);  // whole characters: at most one column stays empty
}

TEST(TerminalText, FitKeepsTheEndOfThePathWithinTheColumns) {
    const std::string cjk = "/d/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";  // /d/日本語: 9 columns
    EXPECT_EQ(FitFromLeft(cjk, 9), cjk);
    EXPECT_EQ(FitFromLeft(cjk, 8), "...\xe6\x9c\xac\xe8\xaa\x9e");  // ...本語: 7 columns
    EXPECT_EQ(FitFromLeft(cjk, 6), "...\xe8\xaa\x9e");              // a wide character is never cut in half
    EXPECT_EQ(FitFromLeft("/abcdef", 5), "...ef");
    EXPECT_EQ(FitFromLeft("/abcdef", 2), "");
    for (std::size_t columns = 0; columns < 12; ++columns)
        EXPECT_LE(TextColumns(FitFromLeft(cjk, columns)), columns) << columns;
}

}  // namespace
