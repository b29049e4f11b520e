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
    };
    for (const auto& c : cases) EXPECT_EQ(TerminalText(c.raw), c.shown) << c.raw;
}

TEST(TerminalText, ColumnsCountWideCharactersTwiceAndMarksNever) {
    EXPECT_EQ(TextColumns("abc"), 3u);
    EXPECT_EQ(TextColumns("\xe6\x97\xa5\xe6\x9c\xac"), 4u);   // 日本
    EXPECT_EQ(TextColumns("e\xcc\x81"), 1u);                   // e + combining acute
    EXPECT_EQ(TextColumns("\xf0\x9f\x98\x80"), 2u);            // 😀
    EXPECT_EQ(TextColumns("\xd0\x94\xd0\xbe\xd0\xbc"), 3u);    // Дом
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
