// The UTF-8 listing: every name whole (CJK, accents, emoji), its fixed texts
// and declaration in UTF-8, masks compared in UTF-8; on POSIX a byte that is
// not valid UTF-8 becomes U+FFFD.
#include "listing_test_support.h"

#include <cstdlib>

namespace {

class Utf8Listing : public ListingTest {
protected:
    std::string ListUtf8(const SysPath& root, const ListingFormat* form) {
        const SysPath output = scratch.Path("listing.out");
        outcome = CreateList(root, output, form, false, ops, NameEncoding::kUtf8);
        return ReadFile(output);
    }
};

const char* const kNames[] = {"日本", "café", "😀 smile", "Отчёт & итоги"};

TEST_F(Utf8Listing, NamesAreWrittenWholeInBothForms) {
    for (const char* name : kNames) {
        TempTree tree;
        tree.Add(std::string(name) + "/" + name + ".txt");
        const std::string label = ListingText(tree.Dir(), NameEncoding::kUtf8).str();
        std::string xmlName = name, textName = name;
        for (char& c : xmlName)
            if (c == '&' || c == '<') c = '_';
        for (char& c : textName)
            if (c == '&') c = '_';
        EXPECT_EQ(ListUtf8(tree.Root(), kXmlFormat),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Файлы>\r\n<папка value=\"" + label + "\">\r\n" +
                      "<папка value=\"" + xmlName + "\">\r\n<файло value=\"" + xmlName + ".txt\">\r\n</файло>\r\n" +
                      "</папка>\r\n</папка>\r\n</Файлы>")
            << name;
        EXPECT_EQ(ListUtf8(tree.Root(), kTextFormat),
                  "Список файлов в директории \"" + label + "\": {\r\n  Директория \"" + textName + "\": {\r\n" +
                      "    файл \"" + textName + ".txt\"\r\n  } // директория \"" + textName + "\"\r\n" +
                      "} // директория \"" + label + "\" (корневая)")
            << name;
    }
}

TEST_F(Utf8Listing, MasksAreComparedInUtf8) {
    TempTree tree = MakeTree({"d/смета.бак", "d/смета.txt"});
    masks.Add("бак");
    const std::string listing = ListUtf8(tree.Root(), kTextFormat);
    EXPECT_NE(listing.find("смета.txt"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("смета.бак"), std::string::npos) << listing;
}

TEST_F(Utf8Listing, XmlOfEveryNameIsWellFormed) {
    if (std::system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
    TempTree tree;
    for (const char* name : kNames) tree.Add(std::string("d") + name + "/" + name);
    if (PathDelim == '/') tree.Add("bad\xFF\xFE.txt");  // POSIX names are bytes
    const SysPath output = scratch.Path("all.xml");
    CreateList(tree.Root(), output, kXmlFormat, false, ops, NameEncoding::kUtf8);
    const std::string listing = ReadFile(output);
    if (PathDelim == '/') {
        EXPECT_NE(listing.find("bad\uFFFD\uFFFD.txt"), std::string::npos) << listing;
    }
    const std::string command = "xmllint --noout \"" + output.u8string() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << listing;
}

// The characters XML 1.0 forbids that a UTF-8 name can carry (U+FFFE,
// U+FFFF) become '_' in the XML form, in names and in the root's label; the
// C1 controls (U+0085 is a line end to Unicode readers) in both forms; DEL
// is kept. Each XML listing is well-formed.
TEST_F(Utf8Listing, ControlsAndNoncharactersBecomeUnderscores) {
    const bool xmllint = std::system("xmllint --version >/dev/null 2>&1") == 0;
    const struct {
        const char* name;
        const char* xml;
        const char* text;
    } cases[] = {
        {"x\uFFFE", "x_", "x\uFFFE"},
        {"x\uFFFF.txt", "x_.txt", "x\uFFFF.txt"},
        {"nel\u0085\u0080\u009F", "nel___", "nel___"},
        {"del\x7F", "del\x7F", "del\x7F"},
        {"ok\uFFFD\u00A0", "ok\uFFFD\u00A0", "ok\uFFFD\u00A0"},
    };
    for (const auto& c : cases) {
        TempTree tree;
        tree.Add(std::string(c.name) + "/" + c.name);
        // The same name as the listed directory itself: the root's label.
        const SysPath root = tree.Path(c.name);
        const std::string parent = ListingText(tree.Dir(), NameEncoding::kUtf8).str() + PathDelim;
        EXPECT_EQ(ListUtf8(root, kXmlFormat),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Файлы>\r\n<папка value=\"" + parent + c.xml +
                      "\">\r\n<файло value=\"" + c.xml + "\">\r\n</файло>\r\n</папка>\r\n</Файлы>")
            << c.name;
        if (xmllint) {
            const std::string command = "xmllint --noout \"" + scratch.Path("listing.out").u8string() + "\"";
            EXPECT_EQ(std::system(command.c_str()), 0) << c.name;
        }
        const std::string textRoot = parent + c.text;
        EXPECT_EQ(ListUtf8(root, kTextFormat),
                  "Список файлов в директории \"" + parent + c.text + "\": {\r\n  файл \"" + std::string(c.text) +
                      "\"\r\n} // директория \"" + textRoot + "\" (корневая)")
            << c.name;
    }
}

}  // namespace
