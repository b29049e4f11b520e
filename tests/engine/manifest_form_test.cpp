// The manifest forms' bytes for what the walk tells them: one line a file
// with its digest, paths below the listed directory, names escaped as
// sha256sum and xxhsum escape them.
#include "tests/support/form_driver.h"
#include "tests/support/listing_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The two digests differ, so a form that wrote the other one's would fail the comparison.
const FileDigests kBoth{"5a5a", "7b7b"};
// Digests that are present but empty, as opposed to the null pointer a step may carry; both must
// leave the file out.
const FileDigests kNone{};
const FileDigests kOnlySha256{"5a5a", ""};
const FileDigests kOnlyXxh128{"", "7b7b"};

// A null notEntered means the directory was entered; otherwise it holds the reason it was not,
// such as "max-depth". A Leave step follows in either case.
FormStep Enter(const std::string& name, const char* notEntered = nullptr) {
    return {FormStep::kEnter, name, nullptr, notEntered};
}
// The step keeps only a pointer, so the digests must outlive it; the constants above do.
FormStep File(const std::string& name, const FileDigests* digests = &kBoth) { return {FormStep::kFile, name, digests}; }
FormStep Leave(const std::string& name) { return {FormStep::kLeave, name}; }

struct ManifestCase {
    const char* what;
    std::vector<FormStep> steps;
    std::string sha256sum;  // what each form writes
    std::string xxh128sum;
};

TEST(ManifestForms, WriteOneLineAFileAsTheToolsDo) {
    // Enter and Leave steps must pair up, as the path is built from the directories still open:
    // after Enter docs and Enter deep, file x is written as docs/deep/x, and after both Leaves z
    // stands at the root again. Escaping is decided for each line from its whole path, so g after
    // dir\x has no leading backslash. The sha256sum form escapes when the path holds a backslash,
    // line feed or carriage return. The xxh128sum form does so only for a line feed, but then
    // escapes the other two as well.
    const ManifestCase cases[] = {
        {"nested directories give paths below the root, '/' between names",
         {File("a.txt"), Enter("docs"), File("notes.txt"), Enter("deep"), File("x"), Leave("deep"), Leave("docs"),
          File("z")},
         "5a5a  a.txt\n5a5a  docs/notes.txt\n5a5a  docs/deep/x\n5a5a  z\n",
         "7b7b  a.txt\n7b7b  docs/notes.txt\n7b7b  docs/deep/x\n7b7b  z\n"},
        {"directories, empty or not entered, have no line",
         {Enter("empty"), Leave("empty"), Enter("far", "max-depth"), Leave("far"), Enter("a"), Enter("b"), Leave("b"),
          Leave("a")},
         "", ""},
        {"no digest, or not this form's, leaves the file out",
         {File("none", nullptr), File("empty", &kNone), File("sha", &kOnlySha256), File("xxh", &kOnlyXxh128)},
         "5a5a  sha\n", "7b7b  xxh\n"},
        {"a backslash: sha256sum escapes it, old xxhsum reads it as it stands",
         {File("back\\slash")}, "\\5a5a  back\\\\slash\n", "7b7b  back\\slash\n"},
        {"a backslash in a directory's name escapes the paths below it",
         {Enter("dir\\x"), File("f"), Leave("dir\\x"), File("g")}, "\\5a5a  dir\\\\x/f\n5a5a  g\n",
         "7b7b  dir\\x/f\n7b7b  g\n"},
        {"a line feed is escaped by both", {File("line\nfeed")}, "\\5a5a  line\\nfeed\n", "\\7b7b  line\\nfeed\n"},
        {"a carriage return: sha256sum escapes it, xxhsum keeps it", {File("cr\rx")}, "\\5a5a  cr\\rx\n",
         "7b7b  cr\rx\n"},
        {"every escape at once", {File("a\\b\nc\r")}, "\\5a5a  a\\\\b\\nc\\r\n", "\\7b7b  a\\\\b\\nc\\r\n"},
        {"spaces, stars, dots and dashes stay as they are",
         {File(" sp ace "), File("*star"), File(".hidden"), File("-dash"), File("./x")},
         "5a5a   sp ace \n5a5a  *star\n5a5a  .hidden\n5a5a  -dash\n5a5a  ./x\n",
         "7b7b   sp ace \n7b7b  *star\n7b7b  .hidden\n7b7b  -dash\n7b7b  ./x\n"},
        {"bytes that are not UTF-8 are written as they are",
         {Enter("d\xff"), File("bad\xfe\x80"), Leave("d\xff")}, "5a5a  d\xff/bad\xfe\x80\n",
         "7b7b  d\xff/bad\xfe\x80\n"},
        {"UTF-8 names are written as they are", {File("Отчёт & итоги.txt")}, "5a5a  Отчёт & итоги.txt\n",
         "7b7b  Отчёт & итоги.txt\n"},
    };
    // The loop dereferences both pointers, so a missing form has to end the test here.
    ASSERT_NE(kSha256sumFormat, nullptr);
    ASSERT_NE(kXxh128sumFormat, nullptr);
    for (const ManifestCase& c : cases) {
        // The same steps go through both forms, so each case also shows where the two differ.
        EXPECT_EQ(WriteWithForm(*kSha256sumFormat, c.steps), c.sha256sum) << c.what;
        EXPECT_EQ(WriteWithForm(*kXxh128sumFormat, c.steps), c.xxh128sum) << c.what;
    }
}

// The run makes the digest a manifest needs; the table says which, by the
// name --hash takes. Other forms need none, and the manifests are written
// as the names' bytes whatever encoding is asked for.
TEST(ManifestForms, TheTableSaysWhichDigestEachNeeds) {
    for (const ListingFormat& format : ListingFormats()) {
        const std::string name = format.name;
        // A form that needs no digest has a null pointer here, which must not be used to construct
        // a std::string.
        const std::string required = format.requiredDigest ? format.requiredDigest : "";
        if (name == "sha256sum") EXPECT_EQ(required, "sha256");
        else if (name == "xxh128sum") EXPECT_EQ(required, "xxh128");
        else EXPECT_EQ(required, "") << name;
    }
    // ANSI is asked for on purpose: the answer must still be UTF-8, since converted names would no
    // longer match the files' own bytes.
    EXPECT_EQ(ListingEncoding(*kSha256sumFormat, NameEncoding::kAnsi), NameEncoding::kUtf8);
    EXPECT_EQ(ListingEncoding(*kXxh128sumFormat, NameEncoding::kAnsi), NameEncoding::kUtf8);
}

}  // namespace
