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

// A listing that does not fit on the disk fails, says so, and leaves the
// previous OUTPUT as it was, with nothing of its own left beside it.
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
