// Listings made again with --reuse, where POSIX tells what the other
// systems cannot: the stamp the JSON form writes is the file's own stat to
// the nanosecond, a time one nanosecond off is another time, and a file no
// one may read still takes its earlier digests, since it is never opened.
#include "cli_test_support.h"
#include "process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string LineOf(const std::string& listing, const std::string& name) {
    const std::size_t at = listing.find("\"name\": \"" + name + "\"");
    if (at == std::string::npos) return "(no line names " + name + ")";
    const std::size_t begin = listing.rfind('\n', at) + 1;
    return listing.substr(begin, listing.find('\n', at) - begin);
}

// Sets the file's last-write time to the nanosecond.
void SetTime(const SysPath& path, std::int64_t seconds, long nanoseconds) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path.native();
}

// Writes the file over in place and puts its time back, to the nanosecond.
void Rewrite(const SysPath& path, const std::string& bytes) {
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    WriteFile(path, bytes);
    SetTime(path, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

std::vector<std::string> Listing(const TempTree& tree, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--sort", "name", "--format", "json", "--hash", "sha256"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(Arg(tree.Root()));
    return args;
}

using CliReusePosix = CliTest;

TEST_F(CliReusePosix, StampIsTheFilesStatToTheNanosecond) {
    TempTree tree;
    tree.Add("a.txt", "hello\n");
    tree.Add("sub/b", "b");
    SetTime(tree.Path("a.txt"), 1577934245, 123456789);
    SetTime(tree.Path("sub/b"), 1000000000, 1);
    const auto before = static_cast<long long>(std::time(nullptr));
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--sizes", "--times"}}) {
        const CliResult result = RunCli(Listing(tree, extra));
        const auto after = static_cast<long long>(std::time(nullptr));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        for (const char* name : {"a.txt", "sub/b"}) {
            struct stat st;
            ASSERT_EQ(stat(tree.Path(name).c_str(), &st), 0);
            const std::string leaf = std::string(name).substr(std::string(name).rfind('/') + 1);
            const std::string line = LineOf(result.out, leaf);
            std::smatch m;
            ASSERT_TRUE(std::regex_search(line, m,
                                          std::regex("\"size\": ([0-9]+), .*\"modified_ns\": ([0-9]+), \"volume\": ([0-9]+), "
                                                     "\"file_id\": ([0-9]+), \"hashed_at\": ([0-9]+)\\}")))
                << line;
            EXPECT_EQ(m[1].str(), std::to_string(st.st_size)) << line;
            EXPECT_EQ(m[2].str(), std::to_string(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec)) << line;
            EXPECT_EQ(m[3].str(), std::to_string(st.st_dev)) << line;
            EXPECT_EQ(m[4].str(), std::to_string(st.st_ino)) << line;
            const long long hashedAt = std::stoll(m[5].str());
            EXPECT_TRUE(hashedAt >= before && hashedAt <= after) << line;
            // One "size", whether sizes were asked for or not.
            EXPECT_EQ(line.find("\"size\"", line.find("\"size\"") + 1), std::string::npos) << line;
        }
    }
}

TEST_F(CliReusePosix, ATimeOneNanosecondOffIsRead) {
    TempTree tree;
    tree.Add("same.txt", "content one");
    tree.Add("later.txt", "content two");
    SetTime(tree.Path("same.txt"), 1577934245, 123456789);
    SetTime(tree.Path("later.txt"), 1577934245, 123456789);
    const SysPath old = scratch.Path("old.json");
    ASSERT_EQ(RunCli(Listing(tree), old).exitCode, 0);
    Rewrite(tree.Path("same.txt"), "CONTENT ONE");
    WriteFile(tree.Path("later.txt"), "CONTENT TWO");
    SetTime(tree.Path("later.txt"), 1577934245, 123456790);
    const CliResult reused = RunCli(Listing(tree, {"--reuse", Arg(old)}));
    const CliResult fresh = RunCli(Listing(tree));
    ASSERT_EQ(reused.exitCode, 0) << reused.err;
    EXPECT_EQ(LineOf(reused.out, "same.txt"), LineOf(ReadFile(old), "same.txt"));
    EXPECT_EQ(StampsMarked(LineOf(reused.out, "later.txt")), StampsMarked(LineOf(fresh.out, "later.txt")));
    EXPECT_NE(StampsMarked(LineOf(fresh.out, "later.txt")), StampsMarked(LineOf(ReadFile(old), "later.txt")));
}

// A time past 2262 has no count of nanoseconds since 1970 in 64 bits: the
// file gets its digests but no stamp (a count wrapped round would be some
// other time), and a run reusing reads it again.
TEST_F(CliReusePosix, ATimeBeyondTheNanosecondCountGetsNoStamp) {
    TempTree tree;
    tree.Add("far.txt", "from far ahead");
    SetTime(tree.Path("far.txt"), 10413792000, 5);  // 2300-01-01
    struct stat st;
    ASSERT_EQ(stat(tree.Path("far.txt").c_str(), &st), 0);
    if (st.st_mtim.tv_sec != 10413792000) GTEST_SKIP() << "the file system keeps no time past 2262";
    const SysPath old = scratch.Path("old.json");
    ASSERT_EQ(RunCli(Listing(tree), old).exitCode, 0);
    const std::string line = LineOf(ReadFile(old), "far.txt");
    EXPECT_NE(line.find("\"sha256\": \""), std::string::npos) << line;
    EXPECT_EQ(line.find("modified_ns"), std::string::npos) << line;
    const CliResult reused = RunCli(Listing(tree, {"--reuse", Arg(old)}));
    ASSERT_EQ(reused.exitCode, 0) << reused.err;
    EXPECT_EQ(LineOf(reused.out, "far.txt"), line);
}

// A file that cannot be opened still has its digests: reuse never opens a
// file. Run as another user where the tests run as root, whom no mode keeps
// out.
TEST_F(CliReusePosix, AFileNoOneMayReadKeepsItsEarlierDigests) {
    TempTree tree;
    tree.Add("locked.txt", "secret");
    tree.Add("open.txt", "hello\n");
    // Both written long before either listing: a file written in the second
    // it was first read is read again, with that run's reading time, and the
    // listings would then differ by whether the runs fell in one second.
    SetTime(tree.Path("locked.txt"), 1577934245, 5);
    SetTime(tree.Path("open.txt"), 1577934245, 7);
    std::vector<std::string> command;
    if (geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "root, and setpriv is not installed";
        command = {"--reuid=65534", "--regid=65534", "--clear-groups", TEMBREL_LIST_PROGRAM};
    }
    const std::string program = command.empty() ? TEMBREL_LIST_PROGRAM : "/usr/bin/setpriv";
    const SysPath old = tree.Path("../" + tree.Dir().filename().string() + "-old.json");
    ASSERT_EQ(RunCli(Listing(tree), old).exitCode, 0);
    ASSERT_EQ(chmod(old.c_str(), 0644), 0);
    // The run that reuses comes in a later second than the reading it
    // reuses, so a reading time made anew cannot pass for the earlier one.
    const std::time_t listed = std::time(nullptr);
    while (std::time(nullptr) <= listed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(chmod(tree.Path("locked.txt").c_str(), 0), 0);
    const SysPath out = scratch.Path("out"), err = scratch.Path("err");
    for (const bool reuse : {true, false}) {
        std::vector<std::string> args = command;
        const std::vector<std::string> listing = Listing(tree, reuse ? std::vector<std::string>{"--reuse", Arg(old)}
                                                                     : std::vector<std::string>{});
        args.insert(args.end(), listing.begin(), listing.end());
        args.push_back("-");
        const int status = RunProgram(program, args, out, err);
        if (reuse) {
            EXPECT_EQ(status, 0) << ReadFile(err);
            EXPECT_EQ(ReadFile(out), ReadFile(old));
        } else {
            // Without the earlier listing, the file cannot be read.
            EXPECT_EQ(status, 3) << ReadFile(err);
            EXPECT_EQ(LineOf(ReadFile(out), "locked.txt"), "{\"type\": \"file\", \"name\": \"locked.txt\"},");
        }
    }
    std::remove(old.c_str());
}

}  // namespace
