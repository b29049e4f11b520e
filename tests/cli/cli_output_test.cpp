// The listing's file: an existing OUTPUT is replaced only by a finished
// listing. Natively and under Wine (the full disk is a small tmpfs mounted
// by the tests' set-up, drive Z: under Wine).
#include "cli_test_support.h"
#include "tests/support/listing_shape.h"
#ifdef _WIN32
#include "platform/fs/listing_names.h"
#include "tests/support/host_path.h"
#include "tests/support/listing_lines.h"

#include <windows.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

class CliOutput : public CliTest {
protected:
    // The full disk's folder, or empty when the set-up could not mount one.
    SysPath SmallDisk() const {
        const char* fixtures = std::getenv("TEMBREL_HOST_FIXTURES");
        if (!fixtures) return SysPath();
        const std::string dir = std::string(fixtures) + "/small-disk";
#ifdef _WIN32
        const SysPath path(WindowsPath(dir));
#else
        const SysPath path(dir);
#endif
        return std::filesystem::exists(path / ".small-disk") ? path : SysPath();
    }

    static std::set<std::string> NamesIn(const SysPath& dir) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().u8string());
        return names;
    }
};

// A JSON listing text of files named "<prefix>NNNN..." (long names, so a
// report of them all is long), made by the test, no tree behind it.
std::string ListingOfFiles(int count, const std::string& prefix) {
    std::string text = "{\"directory\": \"/t\", \"contents\": [\n";
    char name[96];
    for (int n = 0; n < count; ++n) {
        std::snprintf(name, sizeof name, "%s%05d_a_name_long_enough_to_fill_the_disk.txt", prefix.c_str(), n);
        text += std::string(n == 0 ? "" : ",\n") + "{\"type\": \"file\", \"name\": \"" + name + "\", \"size\": 1}";
    }
    return text + "\n], \"report\": {\"complete\": true}}\n";
}

// A listing that does not fit on the disk fails, says so, and leaves the
// previous OUTPUT as it was, with nothing of its own left beside it; so
// does a compare report.
TEST_F(CliOutput, ListingThatDoesNotFitLeavesThePreviousOne) {
    const SysPath disk = SmallDisk();
    if (disk.empty()) GTEST_SKIP() << "no small disk: the set-up could not mount a tmpfs";
    TempTree tree;
    char name[64];
    for (int n = 0; n < 1500; ++n) {
        std::snprintf(name, sizeof name, "d%02d/a_file_with_a_name_long_enough_to_fill_%04d.txt", n % 10, n);
        tree.Add(name);
    }
    const SysPath output = disk / "listing.txt";
    WriteFile(output, "the previous listing\r\n");
    // Every form gives the system's own reason, the one the write was refused
    // with, however the form's writing ends.
    for (const char* form : {"text", "xml", "json", "html"}) {
        const CliResult result = RunCli({"--format", form, Arg(tree.Root()), Arg(output)});
        EXPECT_EQ(result.exitCode, 1) << form;
        const std::string line = OnlyLine(result.err);
        EXPECT_NE(line.find("Cannot write the listing file"), std::string::npos) << result.err;
        EXPECT_EQ(line.substr(line.rfind(": ") + 2), "No space left on device") << form << ": " << line;
        EXPECT_EQ(ReadFile(output), "the previous listing\r\n") << form;
        EXPECT_EQ(NamesIn(disk), (std::set<std::string>{".small-disk", "listing.txt"})) << form;
    }
    // A listing that fits replaces it.
    const TempTree small = MakeTree({"a/b.txt"});
    const CliResult result = RunCli({Arg(small.Root()), Arg(output)});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(CheckListingShape(ReadFile(output), kTextFormat), "");
    EXPECT_EQ(NamesIn(disk), (std::set<std::string>{".small-disk", "listing.txt"}));

    // The same of a compare report (here, where the disk is this test's
    // alone): one that does not fit fails, says so, and leaves the previous
    // REPORT as it was, with nothing of its own beside it.
    const SysPath old = scratch.Path("old.json");
    const SysPath now = scratch.Path("new.json");
    WriteFile(old, ListingOfFiles(3000, "old"));
    WriteFile(now, ListingOfFiles(0, ""));
    const SysPath report = disk / "report.txt";
    WriteFile(report, "the previous report\n");
    const CliResult failed = RunCli({"--compare", Arg(old), Arg(now), Arg(report)});
    EXPECT_EQ(failed.exitCode, 2);
    const std::string said = OnlyLine(failed.err);
    EXPECT_NE(said.find("cannot write the report"), std::string::npos) << failed.err;
#ifdef _WIN32
    // The system's own words for a full disk, in its language.
    EXPECT_NE(said.find(": ", said.find("report.txt")), std::string::npos) << said;
    EXPECT_GT(said.size(), said.rfind(": ") + 2) << said;
#else
    EXPECT_EQ(said.substr(said.rfind(": ") + 2), "No space left on device") << said;
#endif
    EXPECT_EQ(ReadFile(report), "the previous report\n");
    EXPECT_EQ(NamesIn(disk), (std::set<std::string>{".small-disk", "listing.txt", "report.txt"}));
    // One that fits replaces it, and leaves nothing beside it either.
    WriteFile(old, ListingOfFiles(1, "old"));
    const CliResult fits = RunCli({"--compare", Arg(old), Arg(now), Arg(report)});
    EXPECT_EQ(fits.exitCode, 1) << fits.err;
    EXPECT_EQ(ReadFile(report), "- old00000_a_name_long_enough_to_fill_the_disk.txt\n# 0 added, 1 removed, 0 changed, 0 moved\n");
    EXPECT_EQ(NamesIn(disk), (std::set<std::string>{".small-disk", "listing.txt", "report.txt"}));
    std::filesystem::remove(report);
}

// A finished listing replaces OUTPUT; nothing else is left in its folder.
TEST_F(CliOutput, FinishedListingReplacesTheFileAndLeavesNothingBeside) {
    const TempTree tree = MakeTree({"a/b.txt"});
    const TempTree folder;
    const SysPath output = folder.Path("out.txt");
    WriteFile(output, std::string(100000, 'x'));
    const CliResult result = RunCli({Arg(tree.Root()), Arg(output)});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(CheckListingShape(ReadFile(output), kTextFormat), "");
    EXPECT_EQ(NamesIn(folder.Dir()), (std::set<std::string>{"out.txt"}));
}

// A REPORT that is the very file of OLD or NEW, however it is named, would
// destroy the listing it is made of: refused, exit 2, both left as they were.
TEST_F(CliOutput, CompareReportThatIsAListingItComparesIsRefused) {
    const TempTree folder;
    folder.Add("sub/");
    const SysPath old = folder.Path("old.json");
    const SysPath now = folder.Path("new.json");
    const std::string oldText = ListingOfFiles(2, "old");
    const std::string newText = ListingOfFiles(2, "new");
    WriteFile(old, oldText);
    WriteFile(now, newText);
    const SysPath linked = folder.Path("linked.json");
    std::error_code linkError;
    std::filesystem::create_hard_link(old, linked, linkError);
    const struct {
        const char* what;
        SysPath report;
        const char* listing;  // as the message names it
    } cases[] = {
        {"OLD by its name", old, "old"},
        {"OLD by another spelling", folder.Path("sub/../old.json"), "old"},
        {"OLD by another name (a hard link)", linked, "old"},
        {"NEW by its name", now, "new"},
        {"NEW by another spelling", folder.Path("sub/../new.json"), "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.report == linked && linkError) continue;  // no hard links here
        const CliResult result = RunCli({"--compare", Arg(old), Arg(now), Arg(c.report)});
        EXPECT_EQ(result.exitCode, 2) << result.err;
        const SysPath named = std::string(c.listing) == "old" ? old : now;
        EXPECT_EQ(result.err, "tembrel-list: the report \"" + Arg(c.report) + "\" is the listing \"" + Arg(named) +
                                  "\" it compares: name another file\n");
        EXPECT_EQ(ReadFile(old), oldText);
        EXPECT_EQ(ReadFile(now), newText);
    }
    // Another file is written, and both listings stay as they were.
    const CliResult other = RunCli({"--compare", Arg(old), Arg(now), Arg(folder.Path("report.txt"))});
    EXPECT_EQ(other.exitCode, 1) << other.err;
    EXPECT_EQ(ReadFile(old), oldText);
    EXPECT_EQ(ReadFile(now), newText);
}

}  // namespace

namespace {

// A path made by its exact name, trailing dots and spaces kept (on Windows
// behind \\?\, where no name is trimmed).
SysPath Exact(const SysPath& path) {
#ifdef _WIN32
    return SysPath(L"\\\\?\\" + path.native());
#else
    return path;
#endif
}

// A last name typed with a trailing dot or space is that name, not the
// look-alike without it that full-path resolution would make of it: for
// DIRECTORY and for OUTPUT.
TEST_F(CliOutput, TrailingDotsAndSpacesOfTheLastNameAreKept) {
    const TempTree tree;
    for (const char* name : {"data", "data.", "data ", "data. ."}) {
        std::filesystem::create_directory(Exact(tree.Path(name)));
        WriteFile(Exact(tree.Path(name) / ("in [" + std::string(name) + "].txt")), "");
    }
    for (const char* name : {"data.", "data ", "data. ."}) {
        const std::string file = "in [" + std::string(name) + "].txt";
        for (const char* trailing : {"", "/"}) {
            const CliResult result = RunCli({"--format", "xml", Arg(tree.Path(name)) + trailing, "-"});
            EXPECT_EQ(result.exitCode, 0) << name << result.err;
            EXPECT_NE(result.out.find(file), std::string::npos) << name << trailing << result.out;
            EXPECT_EQ(CheckListingShape(result.out, kXmlFormat), "");
            EXPECT_EQ(result.out.find("[data]"), std::string::npos) << name << trailing << result.out;
        }
    }
    const TempTree folder;
    WriteFile(folder.Path("r2.txt"), "keep");
    for (const char* name : {"r2.txt.", "r2.txt "}) {
        const CliResult result = RunCli({Arg(tree.Path("data")), Arg(folder.Path(name))});
        EXPECT_EQ(result.exitCode, 0) << name << result.err;
        EXPECT_EQ(ReadFile(folder.Path("r2.txt")), "keep") << name;
        EXPECT_EQ(CheckListingShape(ReadFile(Exact(folder.Path(name))), kTextFormat), "") << name;
    }
    // Windows' own removal trims names too: these go by their exact names.
    for (const char* name : {"r2.txt.", "r2.txt "}) std::filesystem::remove(Exact(folder.Path(name)));
    EXPECT_EQ(NamesIn(folder.Dir()), (std::set<std::string>{"r2.txt"}));
    for (const char* name : {"data.", "data ", "data. ."}) {
        std::filesystem::remove(Exact(tree.Path(name) / ("in [" + std::string(name) + "].txt")));
        std::filesystem::remove(Exact(tree.Path(name)));
    }
}

#ifdef _WIN32
// Whether the listed tree holds OUTPUT's folder is decided by identity:
// another spelling of either (a second drive letter for the same place, a
// short 8.3 name) still has OUTPUT written directly and listed under its
// own name, never the file being written.
TEST_F(CliOutput, AnotherSpellingOfTheSameFolderListsOutputUnderItsOwnName) {
    const char* fixtures = std::getenv("TEMBREL_HOST_FIXTURES");
    const SysPath drive(L"T:\\");
    if (!fixtures || !std::filesystem::exists(drive / ".other-drive"))
        GTEST_SKIP() << "no second drive letter mapped for this run";
    const SysPath folder(WindowsPath(std::string(fixtures) + "/other-drive"));
    const std::string folderLabel = ListingText(folder).str();
    struct Case {
        SysPath tree;
        std::string label;
        SysPath output;
        bool existing;
    };
    const Case cases[] = {
        {folder, folderLabel, drive / "out.txt", true},
        {folder, folderLabel, drive / "out.txt", false},
        {drive, "T:", folder / "out.txt", true},
        {drive, "T:", folder / "out.txt", false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(folder / "out.txt");
        if (c.existing) WriteFile(c.output, "the previous listing");
        const CliResult result = RunCli({"--sort", "name", Arg(c.tree), Arg(c.output)});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ReadFile(c.output), TextHead(c.label) + TextFile(2, ".other-drive") + TextFile(2, "out.txt") +
                                          TextTail(c.label))
            << Arg(c.tree) << " " << Arg(c.output) << " existing " << c.existing;
        EXPECT_EQ(NamesIn(folder), (std::set<std::string>{".other-drive", "out.txt"}));
    }
    std::filesystem::remove(folder / "out.txt");

    // The tree by its short name, OUTPUT by the long one.
    const TempTree tree;
    tree.Add("a folder with a long name/out.txt", "the previous listing");
    const SysPath longName = tree.Path("a folder with a long name");
    wchar_t shortName[MAX_PATH];
    const DWORD length = GetShortPathNameW(longName.c_str(), shortName, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || SysPath(shortName) == longName)
        GTEST_SKIP() << "the file system gives no short names";
    const SysPath shortTree(shortName);
    const std::string label = ListingText(shortTree).str();
    const CliResult result = RunCli({Arg(shortTree), Arg(longName / "out.txt")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(longName / "out.txt"), TextHead(label) + TextFile(2, "out.txt") + TextTail(label));
    EXPECT_EQ(NamesIn(longName), std::set<std::string>{"out.txt"});
}

// A replaced file keeps its attributes (the access list too, which Wine
// does not keep).
TEST_F(CliOutput, ReplacedFileKeepsItsAttributes) {
    const TempTree tree = MakeTree({"a.txt"});
    const TempTree folder;
    const SysPath output = folder.Path("kept.txt");
    WriteFile(output, "the previous listing");
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(SetFileAttributesW(output.c_str(), kKept));
    const CliResult result = RunCli({Arg(tree.Root()), Arg(output)});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string label = tree.Label().str();
    EXPECT_EQ(ReadFile(output), TextHead(label) + TextFile(2, "a.txt") + TextTail(label));
    EXPECT_EQ(GetFileAttributesW(output.c_str()) & kKept, kKept);
    EXPECT_EQ(NamesIn(folder.Dir()), std::set<std::string>{"kept.txt"});
}
#endif

}  // namespace
