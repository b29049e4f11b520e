// The listing's file: an existing OUTPUT is replaced only by a finished
// listing. Natively and under Wine (the full disk is a small tmpfs mounted
// by the tests' set-up, drive Z: under Wine).
#include "cli_test_support.h"
#include "tests/support/listing_shape.h"
#ifdef _WIN32
#include "tests/support/host_path.h"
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

}  // namespace
