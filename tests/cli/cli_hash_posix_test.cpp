// Each file's content digests (--hash) on real trees, checked against the
// standard tools' own output for the same files: every form, each digest
// alone and both from one read, links followed or not, files that cannot be
// read, and --dirs-only, which reads nothing.
#include "cli_test_support.h"
#include "held_lister_posix.h"
#include "process.h"
#include "tests/support/hostile_files.h"
#include "tests/support/listing_shape.h"
#include "tests/support/listing_lines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// What `tool FILE` prints first (the digest), by the standard tool.
std::string ToolDigest(const std::string& tool, const SysPath& file) {
    const std::string command = tool + " '" + file.native() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "(" + tool + " did not run)";
    std::string out;
    char chunk[256];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, got);
    pclose(pipe);
    return out.substr(0, out.find(' '));
}

struct Digests {
    std::string sha256;
    std::string xxh128;
};

// The line endings of each form, around a file's digests.
std::string XmlFileWith(const std::string& name, const Digests& d) {
    std::string attributes;
    if (!d.sha256.empty()) attributes += " sha256=\"" + d.sha256 + "\"";
    if (!d.xxh128.empty()) attributes += " xxh128=\"" + d.xxh128 + "\"";
    return W("<файло value=\"") + name + "\"" + attributes + W(">\r\n</файло>\r\n");
}
std::string TextFileWith(int indent, const std::string& name, const Digests& d) {
    std::string comment;
    if (!d.sha256.empty()) comment += " // sha256 " + d.sha256;
    if (!d.xxh128.empty()) comment += (comment.empty() ? " // xxh128 " : ", xxh128 ") + d.xxh128;
    std::string line = TextFile(indent, name);
    return line.insert(line.size() - 2, comment);
}
// A file with digests has its size and its stamp (StampsMarked) too.
std::string JsonFileWith(const std::string& type, const std::string& name, const Digests& d,
                         const std::string& rest = "", std::size_t size = 0) {
    const bool digests = !d.sha256.empty() || !d.xxh128.empty();
    std::string line = "{\"type\": \"" + type + "\", \"name\": \"" + name + "\"" + rest;
    if (digests) line += ", \"size\": " + std::to_string(size);
    if (!d.sha256.empty()) line += ", \"sha256\": \"" + d.sha256 + "\"";
    if (!d.xxh128.empty()) line += ", \"xxh128\": \"" + d.xxh128 + "\"";
    if (digests) line += ", <stamp>";
    return line + "}";
}

// Runs the program as another user when root (chmod keeps root out of nothing).
std::vector<std::string> AsUnprivileged() {
    if (geteuid() != 0) return {};
    return {"--reuid=65534", "--regid=65534", "--clear-groups", TEMBREL_LIST_PROGRAM};
}

using CliHash = CliTest;

TEST_F(CliHash, DigestsAreTheStandardToolsInEveryForm) {
    TempTree tree;
    tree.Add("a.txt", "hello\n");
    tree.Add("empty");
    // More than one read's worth, so a digest fed read by read is checked.
    std::string big;
    for (unsigned i = 0; big.size() < (std::size_t{3} << 20) + 12345; ++i) big += static_cast<char>((i * 2654435761u) >> 13);
    tree.Add("sub/big", big);
    std::filesystem::create_symlink("a.txt", tree.Path("link"));
    const std::string label = tree.Label().str();
    std::map<std::string, Digests> tools;
    for (const char* name : {"a.txt", "empty", "sub/big"})
        tools[name] = {ToolDigest("sha256sum", tree.Path(name)), ToolDigest("xxh128sum", tree.Path(name))};
    ASSERT_EQ(tools["a.txt"].sha256.size(), 64u) << "sha256sum: " << tools["a.txt"].sha256;
    ASSERT_EQ(tools["a.txt"].xxh128.size(), 32u) << "xxh128sum: " << tools["a.txt"].xxh128;

    struct Asked {
        std::vector<std::string> args;
        bool sha256, xxh128;
    };
    const Asked asked[] = {
        {{"--hash", "sha256"}, true, false},
        {{"--hash", "xxh128"}, false, true},
        {{"--hash", "xxh128", "--hash=sha256"}, true, true},
    };
    for (const Asked& a : asked) {
        std::map<std::string, Digests> want;
        for (const auto& [name, d] : tools) want[name] = {a.sha256 ? d.sha256 : "", a.xxh128 ? d.xxh128 : ""};
        for (const bool follow : {false, true}) {
            // A link not followed is not read; a followed one is its target.
            const Digests link = follow ? want["a.txt"] : Digests{};
            const std::string xml = XmlHead(label) + XmlFileWith("a.txt", want["a.txt"]) +
                                    XmlFileWith("empty", want["empty"]) + XmlFileWith("link", link) + XmlDir("sub") +
                                    XmlFileWith("big", want["sub/big"]) + XmlDirEnd() + XmlTail();
            const std::string text = TextHead(label) + TextFileWith(2, "a.txt", want["a.txt"]) +
                                     TextFileWith(2, "empty", want["empty"]) + TextFileWith(2, "link", link) +
                                     TextDir(2, "sub") + TextFileWith(4, "big", want["sub/big"]) +
                                     TextDirEnd(2, "sub") + TextTail(label);
            const std::string json =
                "{\"directory\": \"" + label + "\", \"contents\": [\n" + JsonFileWith("file", "a.txt", want["a.txt"], "", 6) +
                ",\n" + JsonFileWith("file", "empty", want["empty"]) + ",\n" +
                (follow ? JsonFileWith("file", "link", link, "", 6) : JsonFileWith("link", "link", link, ", \"target\": \"a.txt\"")) +
                ",\n{\"type\": \"directory\", \"name\": \"sub\", \"contents\": [\n" +
                JsonFileWith("file", "big", want["sub/big"], "", big.size()) +
                "\n]}\n],\n\"report\": {\"directories\": 1, \"files\": 4, \"complete\": true}}\n";
            const std::map<std::string, std::string> forms = {{"xml", xml}, {"text", text}, {"json", json}};
            for (const auto& [form, expected] : forms) {
                for (const char* jobs : {"--jobs=1", "--jobs=8"}) {
                    std::vector<std::string> args = {jobs, "--sort", "name", "--format", form};
                    if (follow) args.push_back("--follow-links");
                    args.insert(args.end(), a.args.begin(), a.args.end());
                    args.push_back(Arg(tree.Root()));
                    const CliResult result = RunCli(args);
                    EXPECT_EQ(result.exitCode, 0) << result.err;
                    EXPECT_EQ(StampsMarked(result.out), expected) << form << " " << jobs << " " << a.args.back() << " follow " << follow;
                }
            }
        }
    }
}

TEST_F(CliHash, RefusesADigestItDoesNotKnow) {
    const TempTree tree = MakeTree({"a.txt"});
    const CliResult result = RunCli({"--hash", "md5", Arg(tree.Root())});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(OnlyLine(result.err),
              "tembrel-list: --hash takes sha256 or xxh128, not \"md5\" (see tembrel-list --help)");
}

// A file that cannot be read keeps its line, without a digest, and is named;
// the listing says it is incomplete. With --dirs-only nothing is read, so
// nothing is named.
TEST_F(CliHash, UnreadableFileKeepsItsLineAndIsNamedWithExitStatus3) {
    TempTree tree;
    tree.Add("open.txt", "hello\n");
    tree.Add("locked.txt", "secret");
    tree.Add("d/x");
    ASSERT_EQ(chmod(tree.Path("locked.txt").c_str(), 0), 0);
    const std::vector<std::string> command = AsUnprivileged();
    if (!command.empty() && std::system("command -v setpriv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "setpriv is not installed";
    const std::string program = command.empty() ? TEMBREL_LIST_PROGRAM : "/usr/bin/setpriv";
    const std::string label = tree.Label().str();
    const Digests open = {ToolDigest("sha256sum", tree.Path("open.txt")), ""};
    const Digests x = {ToolDigest("sha256sum", tree.Path("d/x")), ""};
    struct Case {
        bool dirsOnly;
        int exitCode;
        std::string listing;
        std::string err;
    };
    const Case cases[] = {
        {false, 3,
         TextHead(label) + TextDir(2, "d") + TextFileWith(4, "x", x) + TextDirEnd(2, "d") +
             TextFileWith(2, "locked.txt", {}) + TextFileWith(2, "open.txt", open) + TextTail(label),
         "tembrel-list: cannot read \"" + label + "/locked.txt\": Permission denied\n"},
        {true, 0, TextHead(label) + TextDir(2, "d") + TextDirEnd(2, "d") + TextTail(label), ""},
    };
    for (const Case& c : cases) {
        for (const char* jobs : {"--jobs=1", "--jobs=8"}) {
            std::vector<std::string> args = command;
            args.insert(args.end(), {jobs, "--sort", "name", "--dirs-first", "--hash", "sha256"});
            if (c.dirsOnly) args.push_back("--dirs-only");
            args.push_back(Arg(tree.Root()));
            args.push_back("-");
            const SysPath out = scratch.Path("out"), err = scratch.Path("err");
            EXPECT_EQ(RunProgram(program, args, out, err), c.exitCode) << jobs << " " << c.dirsOnly;
            EXPECT_EQ(ReadFile(out), c.listing) << jobs << " " << c.dirsOnly;
            EXPECT_EQ(ReadFile(err), c.err) << jobs << " " << c.dirsOnly;
        }
    }
}

// Each level's files come after its subdirectory, whose descent gave most
// levels' descriptors up under a low limit: they are opened relative to their
// directory opened again, and every file is read, with read-ahead or without,
// and with more files in flight (16 readers, four each) than the limit
// leaves descriptors for: those are finished first when an open runs short.
TEST_F(CliHash, FilesOfLevelsThatGaveTheirDescriptorsUpAreRead) {
    constexpr int kLevels = 300;
    TempTree tree;
    std::string level;
    for (int i = 0; i < kLevels; ++i) {
        tree.Add(level + "f.txt", std::to_string(i));
        level += "d/";
    }
    const std::string want = ToolDigest("xxh128sum", tree.Path("f.txt"));
    std::string unlimited;
    for (const char* limit : {"true", "ulimit -n 40"}) {
        for (const char* jobs : {"--jobs=1", "--jobs=4", "--jobs=16"}) {
            const SysPath out = scratch.Path("out"), err = scratch.Path("err");
            const std::vector<std::string> args = {
                "-c", std::string(limit) + " && exec \"$0\" \"$@\"", TEMBREL_LIST_PROGRAM, jobs, "--dirs-first",
                "--hash", "xxh128", Arg(tree.Root()), "-"};
            EXPECT_EQ(RunProgram("/bin/sh", args, out, err), 0) << limit << " " << jobs << ReadFile(err);
            EXPECT_EQ(ReadFile(err), "") << limit << " " << jobs;
            const std::string listing = ReadFile(out);
            std::size_t digests = 0;
            for (std::size_t at = 0; (at = listing.find("// xxh128 ", at)) != std::string::npos; ++at) ++digests;
            EXPECT_EQ(digests, std::size_t{kLevels}) << limit << " " << jobs;
            EXPECT_NE(listing.find(W("файл \"f.txt\" // xxh128 ") + want + "\r\n"), std::string::npos);
            if (unlimited.empty()) unlimited = listing;
            else EXPECT_EQ(listing, unlimited) << limit << " " << jobs;
        }
    }
}

}  // namespace

namespace {

// The manifest forms, made by the program from a real tree and checked by
// the standard tools in that tree: the round trip the manifests are for.
TEST_F(CliHash, ManifestsOfATreeCheckWithTheStandardTools) {
    TempTree tree;
    tree.Add("a.txt", "hello\n");
    tree.Add("empty");
    tree.Add("sub dir/back\\slash.txt", "x");
    tree.Add("sub dir/deeper/line\nfeed", "y");
    for (const std::string tool : {"sha256sum", "xxh128sum"}) {
        const SysPath manifest = scratch.Path(tool + ".txt");
        const CliResult made = RunCli({"--format", tool, Arg(tree.Root()), Arg(manifest)});
        EXPECT_EQ(made.exitCode, 0) << tool << ": " << made.err;
        EXPECT_EQ(made.err, "") << tool;
        const std::string listing = ReadFile(manifest);
        // Every file has a line; xxh128sum 0.8.1 reads no escapes, so the
        // name with a line feed is checked by sha256sum alone.
        EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 4) << tool << ":\n" << listing;
        const std::string check = "cd '" + tree.Dir().string() + "' && " + tool + " -c --strict --quiet '" +
                                  manifest.native() + "'" +
                                  (tool == "xxh128sum" ? " 2>&1 | grep -v 'line.feed' | grep -q FAILED; test $? = 1" : "");
        EXPECT_EQ(std::system(check.c_str()), 0) << tool << ":\n" << listing;
    }
}

}  // namespace

namespace {

// The run is held after its first read of a file's content (the test's FIFO):
// what the test does then happens while that file is being read.
// Held until stopped, the reading goes on only once the program has taken
// the test's stop signal.
class HeldRead {
public:
    enum Until { kReleased, kUntilStopped };
    explicit HeldRead(const SysPath& fifo, Until until = kReleased) : fifo_(fifo), until_(until) {
        valid_ = mkfifo(fifo.c_str(), 0600) == 0;
    }
    bool Valid() const { return valid_; }
    HeldLister Start(const std::vector<std::string>& args, const std::string& errPath) {
        setenv("TEMBREL_TEST_HOLD_AFTER_FIRST_READ", fifo_.c_str(), 1);
        if (until_ == kUntilStopped) setenv("TEMBREL_TEST_HOLD_UNTIL_STOPPED", "1", 1);
        const HeldLister lister = StartHeld(args, errPath, nullptr);
        unsetenv("TEMBREL_TEST_HOLD_AFTER_FIRST_READ");
        unsetenv("TEMBREL_TEST_HOLD_UNTIL_STOPPED");
        return lister;
    }
    // Returns once the program has read the first part of a file and waits.
    bool WaitUntilHeld() {
        hold_ = open(fifo_.c_str(), O_WRONLY);
        return hold_ >= 0;
    }
    void Release() {
        if (hold_ >= 0) close(hold_);
        hold_ = -1;
    }
    ~HeldRead() { Release(); }

private:
    SysPath fifo_;
    Until until_;
    bool valid_ = false;
    int hold_ = -1;
};

// A file that a writer (started by the test) makes longer while the program
// reads it gets no digest and is named, exit 3; every other file keeps its
// digest.
TEST_F(CliHash, FileWrittenWhileItIsReadHasNoDigestAndIsNamed) {
    TempTree tree;
    tree.Add("grows.log", std::string(std::size_t{3} << 20, 'g'));
    tree.Add("d/");
    const std::string label = tree.Label().str();
    for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
        HeldRead held(scratch.Path(std::string("hold") + jobs));
        ASSERT_TRUE(held.Valid());
        const std::string err = scratch.Path("err").native();
        HeldLister lister = held.Start({jobs, "--sort", "name", "--hash", "sha256", Arg(tree.Root()), "-"}, err);
        ASSERT_GE(lister.pid, 0);
        ASSERT_TRUE(held.WaitUntilHeld());
        const std::string writer = "printf 'more' >> '" + tree.Path("grows.log").native() + "'";
        ASSERT_EQ(std::system(writer.c_str()), 0);
        held.Release();
        const std::string out = ReadAll(lister.output);
        close(lister.output);
        EXPECT_EQ(Wait(lister.pid), 3) << jobs;
        EXPECT_EQ(out, TextHead(label) + TextDir(2, "d") + TextDirEnd(2, "d") + TextFileWith(2, "grows.log", {}) +
                           TextTail(label)) << jobs;
        EXPECT_EQ(ReadFile(SysPath(err)), "tembrel-list: \"" + label + "/grows.log\" changed while it was read\n") << jobs;
    }
}

// A stop signal while a file is being read ends the reading at once, with
// any number of readers: the listing is whole in its structure, says it was
// stopped, and the exit status names the signal.
TEST_F(CliHash, StopSignalWhileReadingEndsTheListingWellFormed) {
    TempTree tree;
    for (int i = 0; i < 4; ++i) tree.Add("big" + std::to_string(i), std::string(std::size_t{3} << 20, 'b'));
    for (int i = 0; i < 20; ++i) tree.Add("d" + std::to_string(i % 3) + "/f" + std::to_string(i), "small");
    const struct {
        int signal;
        int exitCode;
    } signals[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& stop : signals) {
        for (const char* jobs : {"--jobs=1", "--jobs=2", "--jobs=4", "--jobs=8"}) {
            SCOPED_TRACE(std::string(jobs) + " signal " + std::to_string(stop.signal));
            HeldRead held(scratch.Path("hold" + std::to_string(stop.signal) + jobs), HeldRead::kUntilStopped);
            ASSERT_TRUE(held.Valid());
            const std::string err = scratch.Path("err").native();
            HeldLister lister = held.Start({jobs, "--hash", "xxh128", "--sort", "name", Arg(tree.Root()), "-"}, err);
            ASSERT_GE(lister.pid, 0);
            ASSERT_TRUE(held.WaitUntilHeld());
            ASSERT_EQ(kill(lister.pid, stop.signal), 0);
            held.Release();
            const std::string out = ReadAll(lister.output);
            close(lister.output);
            EXPECT_EQ(Wait(lister.pid), stop.exitCode);
            EXPECT_EQ(CheckListingShape(out, kTextFormat), "") << out;
            EXPECT_EQ(ReadFile(SysPath(err)), "tembrel-list: stopped; the listing holds only the entries read until then\n");
            // The file whose reading the stop cut short has no digest, and
            // nothing the stop kept from being read is listed.
            EXPECT_EQ(out.find("// xxh128 " + ToolDigest("xxh128sum", tree.Path("big0"))), std::string::npos) << out;
        }
    }
}

// The manifests the program makes of a hostile tree, checked by the tools in
// that tree: every byte a name may hold, backslashes, line breaks, bytes that
// are not UTF-8, a 255-byte name, an empty file, and a sparse file past
// 4 GiB (whose reading crosses every 32-bit boundary). xxh128sum 0.8.1 reads
// no escapes, so names with a line feed are left out of its run.
TEST_F(CliHash, ManifestsOfAHostileTreeCheckWithTheTools) {
    TempTree tree;
    for (const HostileFile& file : HostileFiles()) {
        std::filesystem::path path = tree.Dir();
        if (!file.directory.empty()) {
            path /= file.directory;
            std::filesystem::create_directories(path);
        }
        std::ofstream(path / file.name, std::ios::binary) << file.content;
    }
    {
        const std::string sparse = (tree.Dir() / "sparse past 4 GiB").string();
        const int fd = open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const off_t end = (off_t{1} << 32) + 4096;
        ASSERT_EQ(pwrite(fd, "the end", 7, end), 7);
        close(fd);
    }
    const std::size_t files = HostileFiles().size() + 1;
    struct Run {
        const char* tool;
        std::vector<std::string> options;
        std::size_t lines;
    };
    const Run runs[] = {
        {"sha256sum", {}, files},
        {"xxh128sum", {"--ignore", "*\n*"}, files - 2},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.tool);
        const SysPath manifest = scratch.Path(std::string(run.tool) + ".txt");
        std::vector<std::string> args = {"--format", run.tool};
        args.insert(args.end(), run.options.begin(), run.options.end());
        args.push_back(Arg(tree.Root()));
        args.push_back(Arg(manifest));
        const CliResult made = RunCli(args);
        EXPECT_EQ(made.exitCode, 0) << made.err;
        EXPECT_EQ(made.err, "");
        const std::string listing = ReadFile(manifest);
        EXPECT_EQ(static_cast<std::size_t>(std::count(listing.begin(), listing.end(), '\n')), run.lines) << listing;
        const std::string check = "cd '" + tree.Dir().string() + "' && " + run.tool + " -c --strict --quiet '" +
                                  manifest.native() + "'";
        EXPECT_EQ(std::system(check.c_str()), 0) << listing;
    }
}

}  // namespace

