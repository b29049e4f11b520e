// The extension test and the extension it is given, case by case.
#include "engine/exclusion.h"
#include "platform/fs/listing_names.h"

#include <gtest/gtest.h>

namespace {

struct ExtCase {
    const char* name;
    const char* ext;       // on Windows, where '\\' and ':' end a name's extension
    const char* posixExt;  // on POSIX, where they are ordinary name characters
};

TEST(ExtractFileExt, TakesTheTextFromTheLastDotWhenNoSeparatorFollowsIt) {
    const ExtCase cases[] = {
        {"README", "", ""},
        {"report.BAK", ".BAK", ".BAK"},
        {"a.b.txt", ".txt", ".txt"},
        {"name.", ".", "."},
        {".profile", ".profile", ".profile"},
        {"unit.~cpp", ".~cpp", ".~cpp"},
        {"dir.d\\file", "", ".d\\file"},
        {"C:file", "", ""},
        {"C:.x", ".x", ".x"},
        {"", "", ""},
        {"dir.d\\f.c", ".c", ".c"},
        {"a.b:c", "", ".b:c"},
    };
    for (const ExtCase& c : cases)
        EXPECT_EQ(ExtractFileExt(c.name).str(), PathDelim == '\\' ? c.ext : c.posixExt) << c.name;
}

struct MaskCase {
    std::initializer_list<AnsiString> masks;
    const char* ext;
    bool excluded;
};

class ExcludedExtension : public ::testing::Test {
protected:
    void TearDown() override { ExcludeList = nullptr; }
    bool Excluded(std::initializer_list<AnsiString> masks, const char* ext) {
        TStringList list(masks);
        ExcludeList = &list;
        return IsExcludedExtension(ext);
    }
};

TEST_F(ExcludedExtension, FollowsTheMaskRules) {
    const MaskCase cases[] = {
        // Files without an extension are never excluded, not even by "*".
        {{"*"}, "", false},
        {{"*"}, ".", false},
        {{"*"}, ".x", true},
        // Defaults: upper case only; tilde extensions, a bare tilde included.
        {{"BAK", "TMP", "TDS", "~*"}, ".BAK", true},
        {{"BAK", "TMP", "TDS", "~*"}, ".bak", false},
        {{"BAK", "TMP", "TDS", "~*"}, ".Bak", false},
        {{"BAK", "TMP", "TDS", "~*"}, ".~cpp", true},
        {{"BAK", "TMP", "TDS", "~*"}, ".~dfm", true},
        {{"BAK", "TMP", "TDS", "~*"}, ".~", true},
        {{"BAK", "TMP", "TDS", "~*"}, ".txt", false},
        {{"BAK", "TMP", "TDS", "~*"}, ".BAKE", false},
        // A leading dot of a dot-file's whole-name extension is dropped.
        {{"profile"}, ".profile", true},
        // The one '?' stands for exactly one character.
        {{"b?k"}, ".bak", true},
        {{"b?k"}, ".b1k", true},
        {{"b?k"}, ".bk", false},
        {{"b?k"}, ".baak", false},
        {{"?"}, ".a", true},
        {{"?"}, ".ab", false},
        // Star masks: prefix and suffix may overlap.
        {{"a*a"}, ".a", true},
        {{"a*a"}, ".aba", true},
        {{"a*a"}, ".ab", false},
        {{"t*"}, ".txt", true},
        {{"*t"}, ".txt", true},
        {{"*x"}, ".txt", false},
        // Masks holding a dot never match: extensions hold none.
        {{".txt"}, ".txt", false},
        {{"*.*"}, ".txt", false},
        // A second star stands for itself, and names hold no star.
        {{"a**"}, ".abc", false},
        // A '?' that is not the wildcard matches only a '?'.
        {{"a*?"}, ".ab", false},
        {{"a*?"}, ".a?", true},
        {{"a??"}, ".abc", false},
        {{"a??"}, ".a?c", false},
        {{"a??"}, ".ab?", true},
        // Both wildcards: a star mask, its '?' an ordinary character.
        {{"?*"}, ".x", false},
        {{"?*"}, ".?x", true},
        // Byte-wise: a Cyrillic mask matches a Cyrillic extension of the same bytes.
        {{"\xC4\xCE\xD1"}, ".\xC4\xCE\xD1", true},
        {{"\xC4\xCE\xD1"}, ".\xE4\xEE\xF1", false},
        // An empty list excludes nothing; an empty mask matches nothing real.
        {{}, ".BAK", false},
        {{""}, ".BAK", false},
    };
    for (const MaskCase& c : cases) {
        std::string masks;
        for (const AnsiString& m : c.masks) masks += "[" + m.str() + "]";
        EXPECT_EQ(Excluded(c.masks, c.ext), c.excluded) << "masks " << masks << " ext " << c.ext;
    }
}

TEST_F(ExcludedExtension, WithoutAListExcludesNothing) {
    ExcludeList = nullptr;
    EXPECT_FALSE(IsExcludedExtension(".BAK"));
}

TEST_F(ExcludedExtension, SeesTheListAsItIsAtEachTest) {
    TStringList list{"BAK"};
    ExcludeList = &list;
    EXPECT_FALSE(IsExcludedExtension(".TMP"));
    list.Add("TMP");
    EXPECT_TRUE(IsExcludedExtension(".TMP"));
    list.Delete(0);
    EXPECT_FALSE(IsExcludedExtension(".BAK"));
}

}  // namespace
