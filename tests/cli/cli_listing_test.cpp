// tembrel-list writes exactly what the engine writes for the same inputs.
#include "cli_test_support.h"
#include "tests/support/recording_ops.h"

namespace {

// Names of every kind the masks and the forms treat differently.
TempTree MixedTree() {
    // The escaped bytes spell the name in UTF-8, so it does not depend on how the source is read.
    // A name ending in '/' makes a directory, so "empty/" and "x&y/" are there even without a
    // file, and "percent%s.txt" would show a name used as a format string.
    return MakeTree({"a/", "a/b.txt", "a/c.BAK", "a/d.~cpp", "a/e.log", "a/f.Log", "empty/", "x&y/", "x&y/z&w.txt",
                     "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0/n.txt",  // Кириллица
                     ".hidden", "deep/1/2/3/4.TMP", "deep/1/2/3/note.md", "percent%s.txt", "q.TDS", "README"});
}

// The options go to the program alone; the other three fields say the same thing to the engine.
// The masks are the whole set in force, not just those that --exclude adds.
struct OptionCase {
    std::vector<std::string> options;
    const ListingFormat* form;
    bool dirsOnly;
    std::vector<std::string> masks;
};

class CliListing : public CliTest {};

// The expected text comes from an engine run on the same tree, not from stored bytes, so a change
// in the engine's format moves both sides and does not fail here.
TEST_F(CliListing, WritesWhatTheEngineWritesForTheSameInputs) {
    const TempTree tree = MixedTree();
    const std::vector<std::string> defaults = DefaultMasks();
    // An --exclude adds to the defaults ("log" gives DefaultMasks({"log"})) unless
    // --no-default-excludes drops them, wherever it stands: "--exclude=txt" before it still leaves
    // {"txt"}.
    const OptionCase cases[] = {
        {{}, kTextFormat, false, defaults},
        {{"--format", "xml"}, kXmlFormat, false, defaults},
        {{"--format=text", "--dirs-only"}, kTextFormat, true, defaults},
        {{"--dirs-only", "--format", "xml"}, kXmlFormat, true, defaults},
        {{"--no-default-excludes"}, kTextFormat, false, {}},
        {{"--exclude", "log", "--format", "xml"}, kXmlFormat, false, DefaultMasks({"log"})},
        {{"--no-default-excludes", "--exclude", "md", "--exclude", "L?g"}, kTextFormat, false, {"md", "L?g"}},
        {{"--exclude=txt", "--no-default-excludes", "--format=xml"}, kXmlFormat, false, {"txt"}},
        {{"--exclude", "*", "--"}, kTextFormat, false, DefaultMasks({"*"})},
        {{"--encoding", "windows-1251"}, kTextFormat, false, defaults},
    };
    // Kept outside the listed tree, so no listing can include its own output; each case writes
    // over the one before.
    const SysPath output = scratch.Path("cli.out");
    for (const OptionCase& c : cases) {
        std::string shown;
        for (const std::string& option : c.options) shown += option + " ";
        // Options come before the paths because one case ends in "--", after which arguments are
        // no longer read as options.
        std::vector<std::string> args = c.options;
        // Typed without the trailing separator, as on a command line.
        args.push_back(Arg(tree.Dir()));
        args.push_back(Arg(output));
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.exitCode, 0) << shown << result.err;
        EXPECT_EQ(result.err, "") << shown;
        EXPECT_EQ(result.out, "") << shown;
        // The engine gets Root() where the program got Dir(), so equality also shows that the
        // missing separator changes nothing.
        EXPECT_EQ(ReadFile(output), EngineListing(tree.Root(), c.form, c.dirsOnly, c.masks)) << shown;
    }
}

TEST_F(CliListing, WritesTheSameBytesToStandardOutputAsToAFile) {
    const TempTree tree = MixedTree();
    const SysPath output = scratch.Path("cli.out");
    for (const char* format : {"xml", "text"}) {
        const CliResult toFile = RunCli({"--format", format, Arg(tree.Root()), Arg(output)});
        // Stops here on failure, since the file could still hold the previous format's listing and
        // the comparison below would mislead.
        ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
        const CliResult toStdout = RunCli({"--format", format, Arg(tree.Root()), "-"});
        EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err;
        EXPECT_EQ(toStdout.err, "");
        EXPECT_EQ(toStdout.out, ReadFile(output)) << format;
    }
}

TEST_F(CliListing, ReplacesAnExistingOutputFile) {
    const TempTree tree = MakeTree({"only.txt"});
    const SysPath output = scratch.Path("cli.out");
    // Far longer than the one-file listing, so any old bytes left past the new end would break the
    // equality.
    WriteFile(output, std::string(100000, 'x'));
    const CliResult result = RunCli({Arg(tree.Root()), Arg(output)});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(output), EngineListing(tree.Root(), kTextFormat, false, DefaultMasks()));
}

// Names that a code page would turn into a look-alike (é, CJK) reach the
// file system exactly: café is listed, not its sibling cafe, and the output
// résumé.txt is written while resume.txt stays as it was.
TEST_F(CliListing, PathsAreUsedByTheirRealNames) {
    const TempTree tree = MakeTree({"café/accent.txt", "cafe/plain.txt", "日本/japan.txt", "same_é/"});
    WriteFile(scratch.Path("resume.txt"), "kept");
    struct Case {
        const char* directory;
        const char* output;
    };
    // The last pair has an accent in the directory alone, which is empty, with a plain ASCII
    // output name.
    const Case cases[] = {{"café", "résumé.txt"}, {"日本", "出力.txt"}, {"same_é", "same.txt"}};
    for (const Case& c : cases) {
        const CliResult result = RunCli({Arg(tree.Path(c.directory)), Arg(scratch.Path(c.output))});
        EXPECT_EQ(result.exitCode, 0) << c.directory << result.err;
        EXPECT_EQ(result.err, "") << c.directory;
        EXPECT_EQ(ReadFile(scratch.Path(c.output)), EngineListing(tree.Path(c.directory), kTextFormat, false, DefaultMasks()))
            << c.directory;
    }
    // Equality with the engine would still hold if both opened the look-alike directory;
    // accent.txt exists only under café, so finding it settles which one was read.
    EXPECT_NE(ReadFile(scratch.Path("résumé.txt")).find("accent.txt"), std::string::npos);
    EXPECT_NE(ReadFile(scratch.Path("出力.txt")).find("japan.txt"), std::string::npos);
    EXPECT_EQ(ReadFile(scratch.Path("resume.txt")), "kept");
}

// --encoding utf-8 writes what the engine writes in UTF-8, masks typed in
// UTF-8 included.
TEST_F(CliListing, Utf8ListingIsTheEnginesWithMasksInUtf8) {
    const TempTree tree = MakeTree({"日本/café.txt", "смета.бак", "смета.txt"});
    const SysPath output = scratch.Path("cli.out");
    for (const char* format : {"xml", "text"}) {
        const CliResult result =
            RunCli({"--encoding", "utf-8", "--format", format, "--exclude", "бак", Arg(tree.Root()), Arg(output)});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        TStringList masks = DefaultMaskList();
        masks.Add("бак");
        // The engine reads its masks through this global pointer, here aimed at a local of the
        // loop body. It is set back to nullptr before the list is destroyed, so nothing between
        // may return early.
        ExcludeList = &masks;
        RecordingOps ops;
        const SysPath expected = scratch.Path("engine.out");
        CreateList(tree.Root(), expected, format[0] == 'x' ? kXmlFormat : kTextFormat, false, ops, NameEncoding::kUtf8);
        ExcludeList = nullptr;
        EXPECT_EQ(ReadFile(output), ReadFile(expected)) << format;
        // These two look at the bytes themselves, as an error shared by program and engine would
        // pass the comparison: the name is there in UTF-8, and the mask "бак" removed смета.бак.
        EXPECT_NE(ReadFile(output).find("café.txt"), std::string::npos);
        EXPECT_EQ(ReadFile(output).find("смета.бак"), std::string::npos);
    }
}

}  // namespace
