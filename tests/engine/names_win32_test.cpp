// Windows names the ANSI code page cannot hold: listed under the name the
// ANSI API gives, and walked through their short names, so their contents
// are not lost.
#include "listing_test_support.h"

#include <windows.h>

namespace {

std::wstring Wide(const AnsiString& ansi) {
    const int chars = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(chars), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &wide[0], chars);
    wide.resize(static_cast<std::size_t>(chars - 1));
    return wide;
}

void MakeDirectoryWithFile(const std::wstring& dir, const wchar_t* file) {
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
    const HANDLE handle =
        CreateFileW((dir + L"\\" + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
}

using UnicodeNames = ListingTest;

// Each directory's name turns into one that also fits another directory (the
// two CJK names both give "??", café gives the name of its plain sibling), so
// a walk that opened the changed name would list the wrong contents, or none.
TEST_F(UnicodeNames, DirectoryTheCodePageCannotHoldIsWalkedThroughItsShortName) {
    ASSERT_EQ(GetACP(), 1251u) << "run with a Russian locale (LANG=ru_RU.UTF-8)";
    TempTree tree;
    const std::wstring root = Wide(tree.Root());
    MakeDirectoryWithFile(root + L"\u65E5\u672C", L"japan.txt");  // 日本
    MakeDirectoryWithFile(root + L"\u4E2D\u56FD", L"china.txt");  // 中国
    MakeDirectoryWithFile(root + L"caf\u00E9", L"accent.txt");     // café
    MakeDirectoryWithFile(root + L"cafe", L"plain.txt");
    const std::string listing = List(tree.Root(), kText);
    EXPECT_EQ(CheckListingShape(listing, kText), "");
    const std::string expected[] = {
        TextDir(2, "??") + TextFile(4, "japan.txt") + TextDirEnd(2, "??"),
        TextDir(2, "??") + TextFile(4, "china.txt") + TextDirEnd(2, "??"),
        TextDir(2, "cafe") + TextFile(4, "accent.txt") + TextDirEnd(2, "cafe"),
        TextDir(2, "cafe") + TextFile(4, "plain.txt") + TextDirEnd(2, "cafe"),
    };
    for (const std::string& directory : expected) EXPECT_NE(listing.find(directory), std::string::npos) << directory;
}

TEST_F(UnicodeNames, NameTheCodePageHoldsIsUsedAsItIs) {
    TempTree tree = MakeTree({"Длинное имя каталога/внутри.txt"});
    const std::string label = tree.Label().str();
    EXPECT_EQ(List(tree.Root(), kXml), XmlHead(label) + XmlDir(W("Длинное имя каталога")) +
                                           XmlFile(W("внутри.txt")) + XmlDirEnd() + XmlTail());
}

}  // namespace

namespace {

using LongPaths = ListingTest;

// The 8-bit enumeration refuses patterns longer than MAX_PATH: the directory
// whose pattern would be too long is listed with nothing in it.
TEST_F(LongPaths, DirectoryBeyondMaxPathIsListedEmpty) {
    TempTree tree;
    const std::string name(40, 'd');
    std::wstring dir = L"\\\\?\\" + Wide(tree.Root());
    for (int level = 0; level < 8; ++level) {
        dir += std::wstring(name.begin(), name.end()) + L"\\";
        ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr)) << level;
    }
    MakeDirectoryWithFile(dir + L"last", L"unreachable.txt");
    const std::string listing = List(tree.Root(), kText);
    EXPECT_EQ(CheckListingShape(listing, kText), "");
    EXPECT_EQ(listing.find("unreachable.txt"), std::string::npos);
    // Level k's pattern is the root, k names with their separators and "*".
    const std::size_t rootLength = tree.Root().str().size();
    std::size_t opened = 0;
    while (rootLength + (opened + 1) * (name.size() + 1) + 1 < MAX_PATH) ++opened;
    const int emptyIndent = 2 * static_cast<int>(opened + 1);
    EXPECT_NE(listing.find(TextDir(emptyIndent, name) + TextDirEnd(emptyIndent, name)), std::string::npos) << listing;
}

}  // namespace
