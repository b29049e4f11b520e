// tembrel-list where only POSIX can drive it: Ctrl-C as a signal, a full
// disk as /dev/full, stderr as a terminal.
#include "cli_test_support.h"
#include "held_lister_posix.h"
#include "process.h"
#include "tests/support/listing_lines.h"
#include "tests/support/listing_shape.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Larger than a pipe's buffer and the program's stream buffer together, so a
// child writing it to a pipe nobody reads is held in mid-walk.
constexpr int kDirs = 10, kSubdirs = 10, kFilesPerSubdir = 200;
constexpr int kFiles = kDirs * kSubdirs * kFilesPerSubdir;

const TempTree& BigTree() {
    static const TempTree tree = [] {
        TempTree t;
        char name[96];
        for (int d = 0; d < kDirs; ++d)
            for (int s = 0; s < kSubdirs; ++s)
                for (int f = 0; f < kFilesPerSubdir; ++f) {
                    std::snprintf(name, sizeof name, "level/dir_%02d/sub_%02d/file_with_a_longer_name_%04d.txt", d, s, f);
                    t.Add(name);
                }
        return t;
    }();
    return tree;
}

// The child's side of a pipe, its exit status and what it wrote.
struct PipedChild {
    pid_t pid = -1;
    int out = -1;  // read end of the child's standard output
};

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The number of files a listing names.
int FileLines(const std::string& listing) {
    int files = 0;
    for (const std::string& line : ListingLines(listing)) {
        const std::size_t text = line.find_first_not_of(' ');
        if (text != std::string::npos &&
            (StartsWith(line.substr(text), W("<файло value=\"")) || StartsWith(line.substr(text), W("файл \""))))
            ++files;
    }
    return files;
}

// A real XML parser's verdict; without one the test says it was skipped.
void ExpectWellFormedXml(const std::string& xml, const TempTree& scratch) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
    const SysPath file = scratch.Path("stopped.xml");
    WriteFile(file, xml);
    EXPECT_EQ(std::system(("xmllint --noout '" + file.native() + "'").c_str()), 0);
}

class CliPosix : public CliTest {};

TEST_F(CliPosix, NamesTheOutputThatCannotBeWritten) {
    const TempTree tree = MakeTree({"a.txt"});
    struct Case {
        std::string output;
        std::string stdoutPath;
        std::string named;
    };
    // /dev/full refuses every write with ENOSPC, even for root.
    const Case cases[] = {
        {"/dev/full", "", "\"/dev/full\""},
        {"-", "/dev/full", "\"standard output\""},
    };
    for (const Case& c : cases) {
        for (const char* format : {"xml", "text"}) {
            const CliResult result = RunCli({"--format", format, Arg(tree.Root()), c.output}, SysPath(c.stdoutPath));
            EXPECT_EQ(result.exitCode, 1) << c.output;
            const std::string line = OnlyLine(result.err);
            EXPECT_EQ(line.rfind("tembrel-list: ", 0), 0u) << line;
            EXPECT_NE(line.find(c.named), std::string::npos) << line;
        }
    }
}

// A listing text of many files (made by the test, no tree behind it), in
// the order of their names or turned round.
std::string ManyFilesListing(int count, int size, bool sorted) {
    std::string text = "{\"directory\": \"/t\", \"contents\": [\n";
    char entry[128];
    for (int i = 0; i < count; ++i) {
        const int n = sorted ? i : count - 1 - i;
        std::snprintf(entry, sizeof entry, "%s{\"type\": \"file\", \"name\": \"f%06d\", \"size\": %d}", i == 0 ? "" : ",\n",
                      n, size);
        text += entry;
    }
    return text + "\n], \"report\": {\"complete\": true}}\n";
}

// Ctrl-C and SIGTERM stop --compare with the listing's exit status, REPORT
// left as it was: while two listings are read (held there by the test, so
// the signal surely lands mid-compare, side by side or OLD read into its
// index), and while NEW, a tree, is walked and compared as it is walked
// (held at the first file read for the digests OLD holds).
TEST_F(CliPosix, StopSignalWhileComparingLeavesTheReportAsItWas) {
    const struct {
        int signal;
        int exitCode;
    } signals[] = {{SIGINT, 130}, {SIGTERM, 143}};
    WriteFile(scratch.Path("old-sorted.json"), ManyFilesListing(50000, 1, true));
    WriteFile(scratch.Path("new-sorted.json"), ManyFilesListing(50000, 2, true));
    WriteFile(scratch.Path("old-turned.json"), ManyFilesListing(50000, 1, false));
    WriteFile(scratch.Path("new-turned.json"), ManyFilesListing(50000, 2, false));
    TempTree tree;
    tree.Add("a.txt", "a");
    tree.Add("d/b.txt", "bb");
    const SysPath hashed = scratch.Path("old-hashed.json");
    ASSERT_EQ(RunCli({"--format", "json", "--hash", "sha256", Arg(tree.Root()), Arg(hashed)}).exitCode, 0);
    const struct {
        const char* name;
        SysPath old;
        std::string now;
        const char* hold;
    } ways[] = {
        {"sorted", scratch.Path("old-sorted.json"), Arg(scratch.Path("new-sorted.json")), "TEMBREL_TEST_HOLD_IN_COMPARE"},
        {"not sorted", scratch.Path("old-turned.json"), Arg(scratch.Path("new-turned.json")),
         "TEMBREL_TEST_HOLD_IN_COMPARE"},
        {"tree walked", hashed, Arg(tree.Root()), "TEMBREL_TEST_HOLD_AFTER_FIRST_READ"},
    };
    int fifos = 0;
    for (const auto& way : ways) {
        for (const auto& stop : signals) {
            SCOPED_TRACE(std::string(way.name) + " signal " + std::to_string(stop.signal));
            const SysPath report = scratch.Path("report.txt");
            WriteFile(report, "the previous report\n");
            const SysPath fifo = scratch.Path("hold-" + std::to_string(++fifos));
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            const std::string err = scratch.Path("err").native();
            setenv(way.hold, fifo.c_str(), 1);
            setenv("TEMBREL_TEST_HOLD_UNTIL_STOPPED", "1", 1);
            const HeldLister lister = StartHeld({"--compare", Arg(way.old), way.now, Arg(report)}, err, nullptr);
            unsetenv(way.hold);
            unsetenv("TEMBREL_TEST_HOLD_UNTIL_STOPPED");
            ASSERT_GE(lister.pid, 0);
            // The FIFO opens for writing once the program is held on it,
            // reading it; a program that ends without coming there fails.
            int hold = -1;
            int ended = 0;
            while ((hold = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
                ASSERT_EQ(errno, ENXIO);
                ASSERT_EQ(waitpid(lister.pid, &ended, WNOHANG), 0) << "ended without holding in the comparison";
                usleep(1000);
            }
            ASSERT_EQ(kill(lister.pid, stop.signal), 0);
            close(hold);
            const std::string out = ReadAll(lister.output);
            close(lister.output);
            EXPECT_EQ(Wait(lister.pid), stop.exitCode);
            EXPECT_EQ(out, "");
            EXPECT_EQ(ReadFile(SysPath(err)), "tembrel-list: stopped; no report was written\n");
            EXPECT_EQ(ReadFile(report), "the previous report\n");
        }
    }
}

// Holds the test until the program is held on fifo (reading it), or fails
// the test where the program ends first; the FIFO is then open for writing.
int OpenHeld(const SysPath& fifo, pid_t program) {
    int hold = -1;
    int ended = 0;
    while ((hold = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
        EXPECT_EQ(errno, ENXIO);
        if (errno != ENXIO || waitpid(program, &ended, WNOHANG) != 0) {
            ADD_FAILURE() << "ended without holding on " << fifo.native();
            return -1;
        }
        usleep(1000);
    }
    return hold;
}

// A tree as NEW is walked while OLD is read: the walk is held at its first
// file read (for the digests OLD holds) while the reading of OLD is held too.
// Were OLD read before the walk began, the walk could not reach its hold
// while OLD's reading is held, and the test would wait for it to the end.
TEST_F(CliPosix, TreeIsWalkedWhileOldIsRead) {
    std::string old = "{\"directory\": \"/t\", \"contents\": [\n";
    for (int i = 0; i < 5000; ++i)
        old += std::string(i == 0 ? "" : ",\n") + "{\"type\": \"file\", \"name\": \"f" + std::to_string(i) +
               "\", \"size\": 1, \"sha256\": \"" + std::string(64, 'a') + "\"}";
    WriteFile(scratch.Path("old.json"), old + "\n], \"report\": {\"complete\": true}}\n");
    TempTree tree;
    tree.Add("a.txt", "a");
    const SysPath readingOld = scratch.Path("hold-old");
    const SysPath walking = scratch.Path("hold-walk");
    ASSERT_EQ(mkfifo(readingOld.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(walking.c_str(), 0600), 0);
    setenv("TEMBREL_TEST_HOLD_IN_COMPARE", readingOld.c_str(), 1);
    setenv("TEMBREL_TEST_HOLD_AFTER_FIRST_READ", walking.c_str(), 1);
    const HeldLister lister = StartHeld({"--compare", Arg(scratch.Path("old.json")), Arg(tree.Root()), "-"},
                                        scratch.Path("err").native(), nullptr);
    unsetenv("TEMBREL_TEST_HOLD_IN_COMPARE");
    unsetenv("TEMBREL_TEST_HOLD_AFTER_FIRST_READ");
    ASSERT_GE(lister.pid, 0);
    const int oldHeld = OpenHeld(readingOld, lister.pid);
    const int walkHeld = OpenHeld(walking, lister.pid);
    if (oldHeld >= 0) close(oldHeld);
    if (walkHeld >= 0) close(walkHeld);
    const std::string out = ReadAll(lister.output);
    close(lister.output);
    EXPECT_EQ(Wait(lister.pid), 1);
    EXPECT_NE(out.find("+ a.txt\n"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(scratch.Path("err")), "");
}

// A listing text, made by the test (no file system holds one this deep), of
// a chain of directories each inside the one before, under top
// ("top/ddddd/ddddd/.../f"), a file with content at its end; beside top a
// file "z", before it (names turned round) or after it.
std::string DeepChainListing(const std::string& top, int depth, bool sorted) {
    const std::string z = "{\"type\": \"file\", \"name\": \"z\", \"size\": 1}";
    std::string text = "{\"directory\": \"/t\", \"contents\": [" + (sorted ? "" : z + ", ");
    text += "{\"type\": \"directory\", \"name\": \"" + top + "\", \"contents\": [\n";
    for (int level = 0; level < depth; ++level) text += "{\"type\": \"directory\", \"name\": \"ddddd\", \"contents\": [\n";
    text += "{\"type\": \"file\", \"name\": \"f\", \"size\": 1, \"sha256\": \"" + std::string(64, 'a') + "\"}";
    for (int level = 0; level <= depth; ++level) text += "]}";
    return text + (sorted ? ", " + z : "") + "], \"report\": {\"complete\": true}}\n";
}

// The program run to its end with its output thrown away: its exit status
// and its peak resident memory in KiB, as the system counted it.
struct PeakRun {
    int exitCode = -1;
    long peakKiB = 0;
};
PeakRun RunForPeakMemory(const std::vector<std::string>& args) {
    const std::vector<char*> argv = Argv(args);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    PeakRun run;
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

// A small listing of a deep tree costs memory as its size, not as the sum
// of its paths: a chain of 20,000 directories moved whole is a megabyte of
// listing each side and one line of report, but 40,000 differences (each
// entry removed, each added) before the move is found, whose paths would
// take well over 2 GB if each were kept whole. Read side by side and into
// the index alike.
TEST_F(CliPosix, DeepChainComparesInMemoryAsItsSize) {
    constexpr int kDepth = 20000;
    for (const bool sorted : {true, false}) {
        SCOPED_TRACE(sorted ? "side by side" : "against the index");
        const SysPath old = scratch.Path(sorted ? "old-sorted.json" : "old-turned.json");
        const SysPath now = scratch.Path(sorted ? "new-sorted.json" : "new-turned.json");
        WriteFile(old, DeepChainListing("a", kDepth, sorted));
        WriteFile(now, DeepChainListing("b", kDepth, sorted));
        const SysPath report = scratch.Path("report.txt");
        const PeakRun run = RunForPeakMemory({"--compare", Arg(old), Arg(now), Arg(report)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(ReadFile(report), "> a -> b\n# 0 added, 0 removed, 0 changed, 1 moved\n");
        // About 15 MB is needed (more under a sanitizer); a busy machine
        // changes none of it.
        EXPECT_LT(run.peakKiB, 256 * 1024) << run.peakKiB << " KiB";
    }
}

// An earlier listing of a deep tree costs memory as its size when its
// digests are reused, not as the sum of its paths: a chain of 20,000
// directories with a file in each is a few megabytes of listing, but its
// files' paths whole would take over a gigabyte. The walked file is found
// through the chain by its directories and its name: a real file two levels
// down takes the digest the listing gives it there.
TEST_F(CliPosix, DeepChainReusesInMemoryAsItsSize) {
    constexpr int kDepth = 20000;
    constexpr int kRealLevel = 2;
    TempTree tree;
    tree.Add("ddddd/ddddd/f", "x");
    const timespec times[2] = {{1577934245, 123456789}, {1577934245, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree.Path("ddddd/ddddd/f").c_str(), times, 0), 0);
    struct stat st;
    ASSERT_EQ(stat(tree.Path("ddddd/ddddd/f").c_str(), &st), 0);
    const std::string taken(64, 'b');
    std::string text = "{\"directory\": \"/t\", \"contents\": [\n";
    for (int level = 1; level <= kDepth; ++level) {
        const bool real = level == kRealLevel;
        text += "{\"type\": \"directory\", \"name\": \"ddddd\", \"contents\": [\n";
        text += "{\"type\": \"file\", \"name\": \"f\", \"sha256\": \"" + (real ? taken : std::string(64, 'a')) +
                "\", \"size\": 1, \"modified_ns\": " + (real ? "1577934245123456789" : std::to_string(level)) +
                ", \"volume\": " + std::to_string(st.st_dev) + ", \"file_id\": " +
                (real ? std::to_string(st.st_ino) : std::to_string(level)) + ", \"hashed_at\": 1577934300}";
        text += level < kDepth ? ",\n" : "\n";
    }
    for (int level = 0; level < kDepth; ++level) text += "]}";
    text += "], \"report\": {\"complete\": true}}\n";
    const SysPath old = scratch.Path("old-chain.json");
    WriteFile(old, text);
    const SysPath out = scratch.Path("reused.json");
    const PeakRun run = RunForPeakMemory(
        {"--format", "json", "--hash", "sha256", "--reuse", Arg(old), Arg(tree.Root()), Arg(out)});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(ReadFile(out).find("\"sha256\": \"" + taken + "\""), std::string::npos) << ReadFile(out);
    // About 15 MB is needed (more under a sanitizer); the paths whole would
    // take over 1 GB.
    EXPECT_LT(run.peakKiB, 256 * 1024) << run.peakKiB << " KiB";
}

struct SignalCase {
    std::vector<int> signals;  // sent one right after the other
    int exitCode;
};

// Ctrl-C and SIGTERM stop the walk as the stop button does; a signal that
// arrives twice (as `timeout` sends it, to the process and to its group) or a
// second one soon after changes nothing.
TEST_F(CliPosix, StopSignalsCloseTheListingAndSayWhichStoppedIt) {
    const TempTree& tree = BigTree();
    const SignalCase cases[] = {
        {{SIGINT}, 130},
        {{SIGINT, SIGINT}, 130},
        {{SIGTERM}, 143},
        {{SIGTERM, SIGTERM}, 143},
        // Pending signals are delivered lowest number first, so only this
        // order of two different ones is sure to stop with the first.
        {{SIGINT, SIGTERM}, 130},
    };
    for (const SignalCase& c : cases) {
        for (const ListingFormat* form : {kXmlFormat, kTextFormat}) {
            const std::string err = scratch.Path("stopped.stderr").native();
            const HeldLister lister =
                StartHeld({"--format", form->name, Arg(tree.Root()), "-"}, err, nullptr);
            ASSERT_GE(lister.pid, 0);
            // Output shows the walk has begun (and the handler is in place);
            // the unread pipe then holds the child until the signals have
            // arrived.
            pollfd ready{lister.output, POLLIN, 0};
            ASSERT_EQ(poll(&ready, 1, 30000), 1);
            // The child is stopped while its signals are sent, so they reach it
            // together however long this thread is kept from running between
            // two kills: a second signal more than two seconds after the first
            // would end it, by design.
            ASSERT_EQ(kill(lister.pid, SIGSTOP), 0);
            for (int signal : c.signals) ASSERT_EQ(kill(lister.pid, signal), 0);
            ASSERT_EQ(kill(lister.pid, SIGCONT), 0);
            const std::string listing = ReadAll(lister.output);
            close(lister.output);
            const int status = Wait(lister.pid);

            const std::string shown = "signals " + std::to_string(c.signals.size()) + " first " +
                                      std::to_string(c.signals[0]) + " form " + form->name;
            EXPECT_EQ(status, c.exitCode) << shown;
            EXPECT_NE(OnlyLine(ReadFile(err)).find("stopped"), std::string::npos) << ReadFile(err);
            const int files = FileLines(listing);
            EXPECT_EQ(CheckListingShape(listing, form), "") << shown;
            EXPECT_GT(files, 0) << shown;
            EXPECT_LT(files, kFiles) << shown;
            if (form == kXmlFormat) ExpectWellFormedXml(listing, scratch);
        }
    }
}

// A stop that cannot come through (here the output is never read, as a hung
// network drive would hold it) gives way to a signal sent after two seconds.
TEST_F(CliPosix, SignalAfterAStopPendingForTwoSecondsEndsTheProcess) {
    const TempTree& tree = BigTree();
    const HeldLister lister = StartHeld({Arg(tree.Root()), "-"}, scratch.Path("held.stderr").native(), nullptr);
    ASSERT_GE(lister.pid, 0);
    pollfd ready{lister.output, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 30000), 1);
    // Until the child waits in a write to the full pipe: then not even the
    // closing lines of a stop can be written.
    const std::string writing = std::to_string(SYS_write) + " 0x1 ";
    const SysPath syscall("/proc/" + std::to_string(lister.pid) + "/syscall");
    bool held = false;
    for (int tries = 0; tries < 60000 && !held; ++tries) {
        held = ReadFile(syscall).rfind(writing, 0) == 0;
        if (!held) usleep(1000);
    }
    ASSERT_TRUE(held) << "the child never waited on the pipe: " << ReadFile(syscall);
    ASSERT_EQ(kill(lister.pid, SIGINT), 0);
    usleep(2500 * 1000);
    int status = 0;
    EXPECT_EQ(waitpid(lister.pid, &status, WNOHANG), 0) << "the first signal ended the process: " << status;
    // The first signal may have been taken later than it was sent, on a busy
    // machine; one of the later ones comes more than two seconds after it.
    pid_t ended = 0;
    for (int tries = 0; tries < 60000 && ended == 0; ++tries) {
        if (tries % 100 == 0) {
            ASSERT_EQ(kill(lister.pid, SIGINT), 0);
        }
        ended = waitpid(lister.pid, &status, WNOHANG);
        if (ended == 0) usleep(1000);
    }
    ASSERT_EQ(ended, lister.pid) << "no later signal ended the process";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    close(lister.output);
}

// A chain of `levels` directories named d under tree, the last holding
// bottom.txt; the test removes it with rm, as std::filesystem cannot name
// its deepest paths.
void MakeChain(const TempTree& tree, int levels) {
    int dir = open(tree.Dir().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    for (int level = 0; level < levels; ++level) {
        ASSERT_EQ(mkdirat(dir, "d", 0755), 0);
        const int child = openat(dir, "d", O_RDONLY | O_DIRECTORY);
        close(dir);
        ASSERT_GE(child, 0);
        dir = child;
    }
    close(openat(dir, "bottom.txt", O_CREAT | O_WRONLY, 0644));
    close(dir);
}

void RemoveChain(const TempTree& tree) {
    EXPECT_EQ(std::system(("rm -rf '" + tree.Dir().native() + "/d'").c_str()), 0);
}

// tembrel-list run by the shell under a limit that `ulimit` sets.
int RunLimited(const std::string& limit, const std::vector<std::string>& args, const TempTree& scratch,
               const SysPath& err) {
    std::vector<std::string> shellArgs = {"-c", limit + " && exec \"$0\" \"$@\"", TEMBREL_LIST_PROGRAM};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return RunProgram("/bin/sh", shellArgs, scratch.Path("limited.stdout"), err);
}

// The walk needs a descriptor per open level; far more levels than the
// process may open are listed all the same.
TEST_F(CliPosix, TreeDeeperThanTheDescriptorLimitIsListedInFull) {
    constexpr int kLevels = 5000;
    TempTree tree;
    MakeChain(tree, kLevels);
    const SysPath output = scratch.Path("deep.txt");
    const SysPath err = scratch.Path("deep.stderr");
    EXPECT_EQ(RunLimited("ulimit -n 256", {Arg(tree.Root()), Arg(output)}, scratch, err), 0) << ReadFile(err);
    EXPECT_EQ(ReadFile(err), "");
    const std::string listing = ReadFile(output);
    EXPECT_EQ(CheckListingShape(listing, kTextFormat), "");
    EXPECT_EQ(ListingLines(listing).size(), 2u * kLevels + 3);
    EXPECT_NE(listing.find(std::string(2 * (kLevels + 1), ' ') + W("файл \"bottom.txt\"")), std::string::npos);
    RemoveChain(tree);
}

// The walk recurses once a level. A tree deeper than the stack can hold is
// cut where it would run out, and said so, instead of crashing.
TEST_F(CliPosix, TreeDeeperThanTheStackAllowsIsCutAndReported) {
    TempTree tree;
    MakeChain(tree, 2000);
    const SysPath output = scratch.Path("deep.txt");
    const SysPath err = scratch.Path("deep.stderr");
    EXPECT_EQ(RunLimited("ulimit -s 256", {Arg(tree.Root()), Arg(output)}, scratch, err), 3) << ReadFile(err);
    const std::string line = OnlyLine(ReadFile(err));
    EXPECT_NE(line.find("levels deep, too deep for the walk; not listed"), std::string::npos) << line.substr(0, 200);
    EXPECT_EQ(CheckListingShape(ReadFile(output), kTextFormat), "");
    RemoveChain(tree);
}

// Directories that cannot be read stand empty in the listing; each gets a
// line on stderr and the exit status says the listing is incomplete. chmod
// does not keep root out, so root runs the lister as another user.
TEST_F(CliPosix, UnreadableDirectoriesAndLoopsAreNamedWithExitStatus3) {
    const TempTree tree = MakeTree({"open/f.txt", "locked/secret.txt"});
    ASSERT_EQ(symlink("..", tree.Path("open/up").c_str()), 0);
    ASSERT_EQ(chmod(tree.Path("locked").c_str(), 0), 0);
    std::vector<std::string> command;
    if (geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is not installed";
        command = {"--reuid=65534", "--regid=65534", "--clear-groups", TEMBREL_LIST_PROGRAM};
    }
    const std::string program = command.empty() ? TEMBREL_LIST_PROGRAM : "/usr/bin/setpriv";
    const std::string label = tree.Label().str();
    struct Case {
        SysPath root;
        std::string listing;
        std::vector<std::string> lines;  // on stderr, in any order
    };
    const Case cases[] = {
        {tree.Root(), "",
         {"tembrel-list: cannot read \"" + label + "/locked\": Permission denied",
          "tembrel-list: \"" + label + "/open/up\" is a link back to \"" + label + "\", not followed"}},
        {tree.Path("locked/"), TextHead(label + "/locked") + TextTail(label + "/locked"),
         {"tembrel-list: cannot read \"" + label + "/locked\": Permission denied"}},
    };
    for (const Case& c : cases) {
        // Read ahead or not, the same lines and the same listing.
        std::string byTheWalkAlone;
        for (const char* jobs : {"--jobs=1", "--jobs=8"}) {
            std::vector<std::string> args = command;
            args.push_back("--follow-links");
            args.push_back(jobs);
            args.push_back(Arg(c.root));
            args.push_back("-");
            const SysPath out = scratch.Path("out"), err = scratch.Path("err");
            EXPECT_EQ(RunProgram(program, args, out, err), 3) << c.root << " " << jobs;
            std::vector<std::string> lines;
            std::istringstream stream(ReadFile(err));
            for (std::string line; std::getline(stream, line);) lines.push_back(line);
            std::sort(lines.begin(), lines.end());
            std::vector<std::string> expected = c.lines;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(lines, expected) << jobs;
            const std::string listing = ReadFile(out);
            EXPECT_EQ(CheckListingShape(listing, kTextFormat), "") << listing;
            if (!c.listing.empty()) EXPECT_EQ(listing, c.listing);
            else EXPECT_NE(listing.find(TextDir(2, "locked") + TextDirEnd(2, "locked")), std::string::npos) << listing;
            if (byTheWalkAlone.empty()) byTheWalkAlone = listing;
            else EXPECT_EQ(listing, byTheWalkAlone) << jobs;
        }
    }
}

// A name reported on stderr cannot command the terminal, nor reorder what it
// shows: a C1 control (CSI, as UTF-8), a bidirectional control or a line
// separator in the name of a directory that is not read is shown as '?'.
TEST_F(CliPosix, ReportedNamesCannotCommandTheTerminal) {
    const struct {
        const char* raw;    // in the name
        const char* shown;  // in the message
    } cases[] = {
        {"\xc2\x9b" "31m", "?31m"},        // C1 CSI
        {"\xe2\x80\xae" "gpj.exe", "?gpj.exe"},  // U+202E right-to-left override
        {"\xe2\x81\xa7" "x", "?x"},         // U+2067 right-to-left isolate
        {"\xe2\x80\x8f" "x", "?x"},         // U+200F right-to-left mark
        {"\xe2\x80\xa8" "x", "?x"},         // U+2028 line separator
        {"\xe2\x80\xa9" "x", "?x"},         // U+2029 paragraph separator
    };
    for (const auto& c : cases) {
        const TempTree tree = MakeTree({"d/"});
        ASSERT_EQ(symlink("..", (tree.Dir() / "d" / (std::string("x") + c.raw)).c_str()), 0);
        const CliResult result = RunCli({"-L", Arg(tree.Root()), "-"});
        EXPECT_EQ(result.exitCode, 3) << result.err;
        EXPECT_EQ(result.err.find(c.raw), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(std::string("/d/x") + c.shown + "\" is a link back to"), std::string::npos)
            << result.err;
    }
}

TEST_F(CliPosix, ShowsProgressOnATerminalAndClearsItAtTheEnd) {
    const TempTree& tree = BigTree();
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 60;
    const HeldLister lister = StartHeld({"--format", "xml", Arg(tree.Root()), "-"}, "", &size);
    ASSERT_GE(lister.pid, 0);
    // Held on the full pipe for longer than a redraw interval, the walk has a
    // progress line to show once it goes on.
    pollfd ready{lister.output, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 30000), 1);
    usleep(300 * 1000);
    const std::string listing = ReadAll(lister.output);
    close(lister.output);
    const int status = Wait(lister.pid);
    const std::string shown = ReadAll(lister.terminal);
    close(lister.terminal);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(CheckListingShape(listing, kXmlFormat), "");
    EXPECT_EQ(FileLines(listing), kFiles);
    // "\r<count> entries  <directory>" and the erase, each line within the width.
    EXPECT_TRUE(StartsWith(shown, "\r")) << shown;
    EXPECT_NE(shown.find(" entries  "), std::string::npos) << shown;
    std::istringstream redraws(shown);
    for (std::string redraw; std::getline(redraws, redraw, '\r');)
        EXPECT_LT(redraw.size(), size.ws_col + std::string("\x1b[K").size()) << redraw;
    EXPECT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << "progress line not cleared";
}

// The manual page and the read-me name the forms --format takes as the
// table of forms has them, in its order.
TEST(CliDocuments, NameExactlyTheTablesForms) {
    std::string manualForms;
    std::string readmeForms;
    for (const ListingFormat& format : ListingFormats()) {
        manualForms += (manualForms.empty() ? "" : "|") + std::string("\\fI") + format.name + "\\fR";
        readmeForms += (readmeForms.empty() ? "" : "|") + std::string(format.name);
    }
    const std::pair<const char*, std::string> documents[] = {
        {TEMBREL_MANUAL, ".BR \\-\\-format \" \" " + manualForms},
        {TEMBREL_README, "tembrel-list [--format " + readmeForms + "]"},
    };
    for (const auto& [path, expected] : documents) {
        std::ifstream document(path);
        ASSERT_TRUE(document) << path;
        std::string line;
        bool found = false;
        while (!found && std::getline(document, line)) found = line.find(expected) != std::string::npos;
        EXPECT_TRUE(found) << path << " lacks: " << expected;
    }
}

}  // namespace

namespace {

// Started with standard error (or output, or input) closed, the program
// still keeps its messages out of the listing: the file it opens does not
// take a standard descriptor's place.
TEST_F(CliPosix, ClosedStandardStreamsLeaveTheListingAlone) {
    const TempTree tree = MakeTree({"a/f.txt"});
    ASSERT_EQ(symlink("..", tree.Path("a/up").c_str()), 0);
    const std::string label = tree.Label().str();
    const std::string expected = XmlHead(label) + XmlDir("a") + XmlFile("f.txt") + XmlDir("up") + XmlDirEnd() +
                                 XmlDirEnd() + XmlTail();
    for (const char* closing : {"2>&-", "0<&- 2>&-", "1>&- 2>&-", "0<&- 1>&- 2>&-"}) {
        const SysPath out = scratch.Path("out.xml");
        std::remove(out.c_str());
        const std::string command = std::string("'") + TEMBREL_LIST_PROGRAM + "' -L --sort name --format xml '" +
                                    tree.Root().string() + "' '" + out.string() + "' " + closing;
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << closing << " " << status;
        EXPECT_EQ(ReadFile(out), expected) << closing;
    }
}

// Standard output closed at the start leaves a listing for it nowhere to
// go: the program says so and fails, where a real OUTPUT is written as ever.
TEST_F(CliPosix, ClosedStandardOutputForTheListingIsAFailure) {
    const TempTree tree = MakeTree({"a/f.txt"});
    const SysPath err = scratch.Path("closed.err"), out = scratch.Path("out.txt");
    const std::string program = std::string("'") + TEMBREL_LIST_PROGRAM + "' '" + tree.Root().string() + "' ";
    int status = std::system((program + "- >&- 2>'" + err.string() + "'").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(OnlyLine(ReadFile(err)), "tembrel-list: standard output is closed: the listing has nowhere to go");
    status = std::system((program + "'" + out.string() + "' >&- 2>'" + err.string() + "'").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(err), "");
    EXPECT_EQ(CheckListingShape(ReadFile(out), kTextFormat), "");
}

// A stop signal that comes while the program is starting, before its
// options are read, is a stop like any other: the run ends stopped, and
// --help still answers. The program is held at start (a test hook, after
// the signals are caught) until the signal has been sent.
TEST_F(CliPosix, StopSignalBeforeTheOptionsAreReadIsAStop) {
    const TempTree tree = MakeTree({"a/1.txt", "a/2.txt", "b/3.txt"});
    const SysPath fifo = scratch.Path("hold");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        int signal;
        int exitCode;
    };
    const Case cases[] = {
        {{Arg(tree.Root()), "-"}, SIGTERM, 143},
        {{Arg(tree.Root()), "-"}, SIGINT, 130},
        {{"--help"}, SIGTERM, 0},
    };
    for (const Case& c : cases) {
        const std::string err = scratch.Path("early.stderr").native();
        setenv("TEMBREL_TEST_HOLD_BEFORE_PARSE", fifo.c_str(), 1);
        setenv("TEMBREL_TEST_HOLD_UNTIL_STOPPED", "1", 1);
        const HeldLister lister = StartHeld(c.args, err, nullptr);
        unsetenv("TEMBREL_TEST_HOLD_BEFORE_PARSE");
        unsetenv("TEMBREL_TEST_HOLD_UNTIL_STOPPED");
        ASSERT_GE(lister.pid, 0);
        // Opening the FIFO for writing returns once the program has opened
        // it for reading: it is held, its stop signals already caught.
        const int hold = open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(hold, 0);
        ASSERT_EQ(kill(lister.pid, c.signal), 0);
        close(hold);
        const std::string out = ReadAll(lister.output);
        close(lister.output);
        EXPECT_EQ(Wait(lister.pid), c.exitCode) << c.args[0] << " signal " << c.signal;
        if (c.exitCode == 0) {
            EXPECT_NE(out.find("tembrel-list"), std::string::npos) << out;
        } else {
            EXPECT_NE(OnlyLine(ReadFile(err)).find("stopped"), std::string::npos) << ReadFile(err);
            EXPECT_EQ(CheckListingShape(out, kTextFormat), "") << out;
        }
    }
}

// A DIRECTORY that cannot be reached for want of permission says so, with
// the system's reason, instead of claiming it does not exist.
TEST_F(CliPosix, UnreachableDirectoryIsRefusedWithTheRealReason) {
    const TempTree tree = MakeTree({"locked/inner/f.txt", "plain.txt"});
    ASSERT_EQ(chmod(tree.Path("locked").c_str(), 0), 0);
    std::vector<std::string> prefix;
    if (geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is not installed";
        prefix = {"--reuid=65534", "--regid=65534", "--clear-groups", TEMBREL_LIST_PROGRAM};
    }
    const std::string program = prefix.empty() ? TEMBREL_LIST_PROGRAM : "/usr/bin/setpriv";
    const std::string label = tree.Label().str();
    const struct {
        std::string directory;
        std::string line;
    } cases[] = {
        {label + "/locked/inner", "tembrel-list: cannot read \"" + label + "/locked/inner\": Permission denied"},
        {label + "/missing", "tembrel-list: \"" + label + "/missing\" is not an existing directory"},
        {label + "/plain.txt", "tembrel-list: \"" + label + "/plain.txt\" is not an existing directory"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = prefix;
        args.push_back(c.directory);
        args.push_back("-");
        const SysPath out = scratch.Path("out"), err = scratch.Path("err");
        EXPECT_EQ(RunProgram(program, args, out, err), 1) << c.directory;
        EXPECT_EQ(OnlyLine(ReadFile(err)), c.line);
        EXPECT_EQ(ReadFile(out), "");
    }
    chmod(tree.Path("locked").c_str(), 0755);
}

}  // namespace

namespace {

// How a finished listing takes OUTPUT's place on POSIX: a symbolic link's
// target is replaced and the link stays; a replaced file keeps its
// permission bits; a FIFO is written into; a folder that takes no new file
// (OUTPUT itself writable) has OUTPUT written directly.
TEST_F(CliPosix, OutputIsReplacedInPlace) {
    const TempTree tree = MakeTree({"a/b.txt"});
    const std::string listing = TextHead(tree.Label().str()) + TextDir(2, "a") + TextFile(4, "b.txt") +
                                TextDirEnd(2, "a") + TextTail(tree.Label().str());
    const TempTree folder;
    const auto run = [&](const SysPath& output) { return RunCli({"--sort", "name", Arg(tree.Root()), Arg(output)}); };

    // The link stays a link, and its target is the listing, with its mode.
    const SysPath target = folder.Path("target.txt"), link = folder.Path("link.txt");
    WriteFile(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    ASSERT_EQ(symlink("target.txt", link.c_str()), 0);
    EXPECT_EQ(run(link).exitCode, 0);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(target), listing);
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);

    // A FIFO is written into, as it stands.
    const SysPath fifo = folder.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string read;
    {
        const std::string command = "cat '" + fifo.string() + "' > '" + folder.Path("from-fifo").string() + "' &";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(run(fifo).exitCode, 0);
        for (int i = 0; i < 100 && (read = ReadFile(folder.Path("from-fifo"))) != listing; ++i) usleep(20000);
    }
    EXPECT_EQ(read, listing);
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A folder only its owner may add to, OUTPUT writable by all: another
    // user's run writes OUTPUT directly.
    if (geteuid() == 0 && std::system("command -v setpriv >/dev/null 2>&1") == 0) {
        const TempTree closed;
        const SysPath output = closed.Path("open.txt");
        WriteFile(output, "old");
        ASSERT_EQ(chmod(output.c_str(), 0666), 0);
        ASSERT_EQ(chmod(closed.Dir().c_str(), 0755), 0);
        ASSERT_EQ(chmod(tree.Dir().c_str(), 0755), 0);
        const std::vector<std::string> args = {"--reuid=65534", "--regid=65534", "--clear-groups", TEMBREL_LIST_PROGRAM,
                                               "--sort", "name", Arg(tree.Root()), Arg(output)};
        EXPECT_EQ(RunProgram("/usr/bin/setpriv", args, scratch.Path("out"), scratch.Path("err")), 0)
            << ReadFile(scratch.Path("err"));
        EXPECT_EQ(ReadFile(output), listing);
        ASSERT_EQ(stat(output.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u);  // the same file, not a new one of that user's
    }
}

}  // namespace

namespace {

// The lister run under the locale `lang` (LC_ALL and LC_CTYPE unset), its
// standard output a new terminal (raw, so the bytes come through as
// written) or a pipe; standard error goes nowhere. Gives what it wrote.
std::string ListedUnderLocale(const std::vector<std::string>& args, const char* lang, bool onTerminal,
                              int* status) {
    const std::vector<char*> argv = Argv(args);
    int ends[2] = {-1, -1};
    int terminal = -1;
    pid_t pid = -1;
    if (onTerminal) {
        termios raw{};
        cfmakeraw(&raw);
        pid = forkpty(&terminal, nullptr, &raw, nullptr);
    } else {
        if (pipe(ends) != 0) return "no pipe";
        pid = fork();
    }
    if (pid == 0) {
        if (!onTerminal) dup2(ends[1], STDOUT_FILENO);
        dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);
        setenv("LANG", lang, 1);
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (!onTerminal) close(ends[1]);
    const int from = onTerminal ? terminal : ends[0];
    const std::string written = ReadAll(from);
    close(from);
    *status = Wait(pid);
    return written;
}

struct TerminalCase {
    const char* lang;
    std::vector<std::string> options;
    const char* sameAs;  // the encoding whose listing it is
};

// On a terminal, where a person reads it, the listing is in the terminal's
// encoding unless one is asked for; into a pipe (or a file) it keeps the
// listing's own bytes whatever the locale.
TEST_F(CliPosix, ListingOnATerminalIsInTheTerminalsEncoding) {
    const TempTree tree = MakeTree({"Отчёт/日本.txt"});
    const TerminalCase cases[] = {
        {"C.UTF-8", {}, "utf-8"},
        {"C.UTF-8", {"--format", "xml"}, "utf-8"},
        {"C.UTF-8", {"--encoding", "windows-1251"}, "windows-1251"},
        {"C", {}, "windows-1251"},
    };
    for (const TerminalCase& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + (c.options.empty() ? "" : " " + c.options[0] + " " + c.options[1]));
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {Arg(tree.Root()), "-"});
        int status = -1;
        const std::string shown = ListedUnderLocale(args, c.lang, true, &status);
        EXPECT_EQ(status, 0);
        // The same with the encoding named, into a pipe.
        std::vector<std::string> named = {"--encoding", c.sameAs};
        for (std::size_t i = 0; i < c.options.size(); i += 2)
            if (c.options[i] != "--encoding") named.insert(named.end(), {c.options[i], c.options[i + 1]});
        named.insert(named.end(), {Arg(tree.Root()), "-"});
        const std::string expected = ListedUnderLocale(named, "C", false, &status);
        EXPECT_EQ(shown, expected);
        const bool utf8 = std::string(c.sameAs) == "utf-8";
        EXPECT_EQ(shown.find("日本.txt") != std::string::npos, utf8) << shown;
        EXPECT_EQ(shown.find(c.options.empty() ? "Список файлов" : "Отчёт") != std::string::npos, utf8) << shown;
    }

    // Into a pipe, under a UTF-8 locale: the listing's own bytes.
    int status = -1;
    const std::string piped = ListedUnderLocale({Arg(tree.Root()), "-"}, "C.UTF-8", false, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(piped, ListedUnderLocale({"--encoding", "windows-1251", Arg(tree.Root()), "-"}, "C", false, &status));
    EXPECT_NE(piped.find(W("Список файлов в директории")), std::string::npos) << piped;
    EXPECT_NE(piped.find("??.txt"), std::string::npos) << piped;
}

// An unknown option letter outside ASCII is named whole, never as the
// first byte of its character.
TEST_F(CliPosix, UnknownLetterOutsideAsciiIsNamedWhole) {
    const CliResult result = RunCli({"-L\xce\xa9", "dir", "out"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("unknown option \"-L\xce\xa9\""), std::string::npos) << result.err;
}

}  // namespace
