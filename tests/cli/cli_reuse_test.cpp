// Listings made again with --reuse, on every system (the Windows build under
// Wine, where a file's identity is its volume's serial number and its file
// index): files found unchanged take the earlier listing's digests unread,
// every other file is read.
//
// What proves a file was not read: its content is written over in place,
// the same length, and its time put back, so only reading it could tell;
// its line keeps the earlier listing's digests and reading time.
#include "cli_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path Fs(const SysPath& path) { return fs::path(path.native()); }

// The line of a listing that names the entry (a name no other line holds).
std::string LineOf(const std::string& listing, const std::string& name) {
    const std::size_t at = listing.find("\"name\": \"" + name + "\"");
    if (at == std::string::npos) return "(no line names " + name + ")";
    const std::size_t begin = listing.rfind('\n', at) + 1;
    return listing.substr(begin, listing.find('\n', at) - begin);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos && !from.empty()) text.replace(at, from.size(), to);
    return text;
}

// Writes the file's content over in place (the same file) and puts its
// last-write time back.
void Rewrite(const fs::path& path, const std::string& bytes) {
    const fs::file_time_type time = fs::last_write_time(path);
    WriteFile(SysPath(path.native()), bytes);
    fs::last_write_time(path, time);
}

class CliReuse : public CliTest {
protected:
    std::vector<std::string> Listing(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--sort", "name", "--format", "json", "--hash", "sha256", "--hash", "xxh128"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(Arg(tree.Root()));
        return args;
    }

    TempTree tree;
};

TEST_F(CliReuse, UnchangedFilesTakeTheEarlierDigestsAndEveryOtherIsRead) {
    tree.Add("kept.txt", "keep me!");
    tree.Add("sub/deep.txt", "deep down");
    tree.Add("grown.txt", "small");
    tree.Add("swapped.txt", "first file");
    tree.Add("future.txt", "from later");
    // Times well in the past, so the reading comes after them; one in the
    // future, which no reading can be known to come after.
    const fs::file_time_type past = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    for (const char* name : {"kept.txt", "sub/deep.txt", "grown.txt", "swapped.txt"})
        fs::last_write_time(Fs(tree.Path(name)), past);
    fs::last_write_time(Fs(tree.Path("future.txt")), fs::file_time_type::clock::now() + std::chrono::hours(48));

    const SysPath old = scratch.Path("old.json");
    CliResult made = RunCli(Listing(), old);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string before = ReadFile(old);

    // Unchanged as far as its identity, size and time tell: not read.
    Rewrite(Fs(tree.Path("kept.txt")), "KEEP ME!");
    // Its time put back, but its size changed: read.
    Rewrite(Fs(tree.Path("grown.txt")), "not small any more");
    // Another file by the same name, size and time: read.
    tree.Add("swapped.new", "other file");
    fs::last_write_time(Fs(tree.Path("swapped.new")), fs::last_write_time(Fs(tree.Path("swapped.txt"))));
    fs::rename(Fs(tree.Path("swapped.new")), Fs(tree.Path("swapped.txt")));
    // Written over in the way kept.txt was, but with a time not before the
    // earlier reading: read.
    Rewrite(Fs(tree.Path("future.txt")), "FROM LATER");

    const CliResult fresh = RunCli(Listing());
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    ASSERT_NE(LineOf(fresh.out, "kept.txt"), LineOf(before, "kept.txt")) << "the rewrite changed no digest";
    for (const char* name : {"grown.txt", "swapped.txt", "future.txt"})
        ASSERT_NE(StampsMarked(LineOf(fresh.out, name)), StampsMarked(LineOf(before, name))) << name;

    const CliResult reused = RunCli(Listing({"--reuse", Arg(old)}));
    EXPECT_EQ(reused.exitCode, 0) << reused.err;
    EXPECT_EQ(reused.err, "");
    // The whole listing is the one made afresh but for kept.txt, whose line
    // is the earlier one.
    const std::string expected = Replaced(fresh.out, LineOf(fresh.out, "kept.txt"), LineOf(before, "kept.txt"));
    EXPECT_EQ(StampsMarked(reused.out), StampsMarked(expected));
    // The files taken from the earlier listing keep its reading time too.
    EXPECT_EQ(LineOf(reused.out, "kept.txt"), LineOf(before, "kept.txt"));
    EXPECT_EQ(LineOf(reused.out, "deep.txt"), LineOf(before, "deep.txt"));

    // Digests of any age read again: the listing made afresh.
    const CliResult again = RunCli(Listing({"--reuse", Arg(old), "--rehash-older-than", "0"}));
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(StampsMarked(again.out), StampsMarked(fresh.out));
    // Digests younger than a day are taken.
    const CliResult young = RunCli(Listing({"--reuse", Arg(old), "--rehash-older-than", "1"}));
    EXPECT_EQ(StampsMarked(young.out), StampsMarked(expected));

    // A listing without one of the digests asked for gives none: read.
    const SysPath shaOnly = scratch.Path("sha-only.json");
    made = RunCli({"--sort", "name", "--format", "json", "--hash", "sha256", Arg(tree.Root())}, shaOnly);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    Rewrite(Fs(tree.Path("kept.txt")), "kEEP mE!");
    const CliResult partly = RunCli(Listing({"--reuse", Arg(shaOnly)}));
    const CliResult now = RunCli(Listing());
    EXPECT_EQ(StampsMarked(partly.out), StampsMarked(now.out));
    // The manifests reuse as well: kept.txt's digest is the earlier one.
    const CliResult manifest = RunCli({"--sort", "name", "--format", "sha256sum", "--reuse", Arg(shaOnly), Arg(tree.Root())});
    EXPECT_EQ(manifest.exitCode, 0) << manifest.err;
    const std::string keptLine = LineOf(ReadFile(shaOnly), "kept.txt");
    const std::string keptDigest = keptLine.substr(keptLine.find("\"sha256\": \"") + 11, 64);
    EXPECT_NE(manifest.out.find(keptDigest + "  kept.txt\n"), std::string::npos) << manifest.out;
    EXPECT_EQ(manifest.out.find(LineOf(now.out, "kept.txt").substr(LineOf(now.out, "kept.txt").find("\"sha256\": \"") + 11, 64)),
              std::string::npos)
        << manifest.out;
}

// A file with a second hard link, written through that other name: on NTFS
// the folder's entry of the name listed keeps the size and time it had, so
// only the file itself tells that it changed. Written the same length and
// its time moved on, it is read, not taken from the earlier listing. (Wine
// and Linux read each entry's details from the file itself: there its entry
// is never behind, and this holds the same.)
TEST_F(CliReuse, AFileWrittenThroughItsOtherHardLinkIsRead) {
    tree.Add("linked.txt", "first words");
    tree.Add("plain.txt", "never changed");
    const fs::file_time_type past = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    for (const char* name : {"linked.txt", "plain.txt"}) fs::last_write_time(Fs(tree.Path(name)), past);
    const fs::path alias = Fs(scratch.Path("alias.txt"));
    std::error_code linked;
    fs::create_hard_link(Fs(tree.Path("linked.txt")), alias, linked);
    if (linked) GTEST_SKIP() << "no hard links here: " << linked.message();

    const SysPath old = scratch.Path("old.json");
    const CliResult made = RunCli(Listing(), old);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string before = ReadFile(old);

    // Through the other name only: the same length, a later time.
    WriteFile(SysPath(alias.native()), "other words");
    fs::last_write_time(alias, past + std::chrono::hours(1));
    // Unchanged as far as its stamp tells, as in the test above: taken.
    Rewrite(Fs(tree.Path("plain.txt")), "NEVER CHANGED");

    const CliResult fresh = RunCli(Listing());
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    ASSERT_NE(StampsMarked(LineOf(fresh.out, "linked.txt")), StampsMarked(LineOf(before, "linked.txt")));
    const CliResult reused = RunCli(Listing({"--reuse", Arg(old)}));
    EXPECT_EQ(reused.exitCode, 0) << reused.err;
    EXPECT_EQ(reused.err, "");
    // linked.txt read afresh, plain.txt's line the earlier one.
    EXPECT_EQ(StampsMarked(reused.out),
              StampsMarked(Replaced(fresh.out, LineOf(fresh.out, "plain.txt"), LineOf(before, "plain.txt"))));
    EXPECT_EQ(LineOf(reused.out, "plain.txt"), LineOf(before, "plain.txt"));
}

// An earlier listing that cannot be read, or is not one, is named with the
// line where it goes wrong; nothing is listed or written (exit status 2).
TEST_F(CliReuse, AListingThatCannotBeReadIsNamedWithItsLine) {
    tree.Add("a.txt", "hello\n");
    const SysPath old = scratch.Path("old.json");
    const CliResult made = RunCli(Listing(), old);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string listing = ReadFile(old);
    const std::size_t secondLine = listing.find('\n') + 1;
    const std::size_t digest = listing.find("\"sha256\": \"") + 11;
    const struct {
        const char* name;
        std::string content;  // none: the file is not there
        std::string problem;
    } cases[] = {
        {"missing.json", {}, "cannot read \"{old}\": "},
        {"cut.json", listing.substr(0, secondLine + 20), "\"{old}\" is not a listing to reuse: line 2: expected "},
        {"digest.json", listing.substr(0, digest) + "12345" + listing.substr(digest + 64),
         "\"{old}\" is not a listing to reuse: line 2: expected 64 lower-case hex digits in \"sha256\""},
        {"xml.json", "<?xml version=\"1.0\"?>\n<tree/>\n", "\"{old}\" is not a listing to reuse: line 1: expected '{'"},
    };
    for (const auto& c : cases) {
        const SysPath path = scratch.Path(c.name);
        if (!c.content.empty()) WriteFile(path, c.content);
        const SysPath out = scratch.Path("out.json");
        const CliResult result = RunCli({"--format", "json", "--hash", "sha256", "--reuse", Arg(path), Arg(tree.Root()), Arg(out)});
        EXPECT_EQ(result.exitCode, 2) << c.name;
        const std::string problem = "tembrel-list: " + Replaced(c.problem, "{old}", Arg(path));
        EXPECT_EQ(OnlyLine(result.err).substr(0, problem.size()), problem) << c.name << ": " << result.err;
        EXPECT_FALSE(FileExists(out)) << c.name;
    }
    // What --reuse needs of the rest of the command line.
    const struct {
        std::vector<std::string> args;
        std::string problem;
    } usage[] = {
        {{"--reuse", Arg(old)}, "--reuse needs --hash (see tembrel-list --help)"},
        {{"--hash", "sha256", "--rehash-older-than", "3"}, "--rehash-older-than needs --reuse (see tembrel-list --help)"},
        {{"--hash", "sha256", "--reuse", Arg(old), "--rehash-older-than", "-1"},
         "--rehash-older-than takes a number of days from 0 to 1000000, not \"-1\" (see tembrel-list --help)"},
        {{"--format", "xml", "--hash", "sha256", "--reuse", Arg(old)},
         "--reuse needs names in UTF-8: --encoding utf-8, or --format json, html, sha256sum or xxh128sum "
         "(see tembrel-list --help)"},
        {{"--compare", Arg(old), "--hash", "sha256", "--reuse", Arg(old)}, "--reuse is not for --compare (see tembrel-list --help)"},
        {{"--compare", Arg(old), "--rehash-older-than", "3"}, "--reuse is not for --compare (see tembrel-list --help)"},
    };
    for (const auto& u : usage) {
        std::vector<std::string> args = u.args;
        args.push_back(Arg(tree.Root()));
        args.push_back(Arg(scratch.Path("out.json")));
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.exitCode, 2) << u.problem;
        EXPECT_EQ(OnlyLine(result.err), "tembrel-list: " + u.problem);
        EXPECT_FALSE(FileExists(scratch.Path("out.json"))) << u.problem;
    }
}

}  // namespace
