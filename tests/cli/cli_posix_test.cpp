// tembrel-list where only POSIX can drive it: Ctrl-C as a signal, a full
// disk as /dev/full, stderr as a terminal.
#include "cli_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

std::vector<char*> Argv(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(TEMBREL_LIST_PROGRAM)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            return bytes;  // end of file, or EIO once a terminal's program is gone
        }
    }
}

int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::vector<std::string> Lines(const std::string& listing) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = listing.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(listing.substr(start, end - start));
    lines.push_back(listing.substr(start));  // the last line has no line end
    return lines;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Checks that every directory opened is closed in order and the closing lines
// end the listing; returns what is wrong, or "" and the number of file lines.
std::string StructureProblem(const std::string& listing, Form form, int& files) {
    const std::vector<std::string> lines = Lines(listing);
    files = 0;
    int depth = 0;
    std::size_t i = form == kXml ? 2 : 1;
    if (form == kXml && (lines.size() < 5 || lines[0] != W("<?xml version=\"1.0\" encoding=\"windows-1251\" ?>") ||
                         lines[1] != W("<Файлы>")))
        return "no XML header";
    if (form == kText && !StartsWith(lines[0], W("Список файлов в директории \"")))
        return "no text header";
    const std::size_t bodyEnd = lines.size() - 1;
    for (; i < bodyEnd; ++i) {
        const std::string& line = lines[i];
        const std::string indent(static_cast<std::size_t>(form == kText ? 2 * depth + 2 : 0), ' ');
        if (form == kXml && StartsWith(line, W("<папка value=\""))) {
            ++depth;
        } else if (form == kXml && line == W("</папка>")) {
            --depth;
        } else if (form == kXml && StartsWith(line, W("<файло value=\"")) && i + 1 < bodyEnd &&
                   lines[i + 1] == W("</файло>")) {
            ++files;
            ++i;
        } else if (form == kText && StartsWith(line, indent + W("Директория \""))) {
            ++depth;
        } else if (form == kText && depth > 0 && StartsWith(line, indent.substr(2) + W("} // директория \""))) {
            --depth;
        } else if (form == kText && StartsWith(line, indent + W("файл \""))) {
            ++files;
        } else {
            return "unexpected line " + std::to_string(i + 1) + " at depth " + std::to_string(depth);
        }
        if (depth < 0) return "more closes than opens at line " + std::to_string(i + 1);
    }
    if (depth != 0) return std::to_string(depth) + " directories left open";
    if (form == kXml && lines[bodyEnd] != W("</Файлы>")) return "no XML trailer";
    if (form == kText && !StartsWith(lines[bodyEnd], W("} // директория \""))) return "no text footer";
    return "";
}

// A real XML parser's verdict, when one is installed.
void ExpectWellFormedXml(const std::string& xml, const TempTree& scratch) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return;
    const AnsiString file = scratch.Path("stopped.xml");
    WriteFile(file, xml);
    EXPECT_EQ(std::system(("xmllint --noout '" + file.str() + "'").c_str()), 0);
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
            const CliResult result = RunCli({"--format", format, tree.Root().str(), c.output}, c.stdoutPath);
            EXPECT_EQ(result.exitCode, 1) << c.output;
            const std::string line = OnlyLine(result.err);
            EXPECT_EQ(line.rfind("tembrel-list: ", 0), 0u) << line;
            EXPECT_NE(line.find(c.named), std::string::npos) << line;
        }
    }
}

TEST_F(CliPosix, CtrlCStopsTheWalkAndClosesTheListing) {
    const TempTree& tree = BigTree();
    for (const Form form : {kXml, kText}) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const std::string err = scratch.Path("stopped.stderr").str();
        std::vector<std::string> args = {"--format", form == kXml ? "xml" : "text", tree.Root().str(), "-"};
        std::vector<char*> argv = Argv(args);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(pipeFds[1], STDOUT_FILENO);
            const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(errFd, STDERR_FILENO);
            close(pipeFds[0]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        // Output shows the walk has begun (and the handler is in place); the
        // unread pipe then holds the child until the signal has arrived.
        pollfd ready{pipeFds[0], POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, 30000), 1);
        ASSERT_EQ(kill(pid, SIGINT), 0);
        const std::string listing = ReadAll(pipeFds[0]);
        close(pipeFds[0]);
        const int status = Wait(pid);

        EXPECT_EQ(status, 130) << form;
        EXPECT_NE(OnlyLine(ReadFile(err)).find("stopped"), std::string::npos) << ReadFile(err);
        int files = 0;
        EXPECT_EQ(StructureProblem(listing, form, files), "") << form;
        EXPECT_GT(files, 0) << form;
        EXPECT_LT(files, kFiles) << form;
        if (form == kXml) ExpectWellFormedXml(listing, scratch);
    }
}

TEST_F(CliPosix, ShowsProgressOnATerminalAndClearsItAtTheEnd) {
    const TempTree& tree = BigTree();
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::vector<std::string> args = {"--format", "xml", tree.Root().str(), "-"};
    std::vector<char*> argv = Argv(args);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 60;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    // Held on the full pipe for longer than a redraw interval, the walk has a
    // progress line to show once it goes on.
    pollfd ready{pipeFds[0], POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 30000), 1);
    usleep(300 * 1000);
    const std::string listing = ReadAll(pipeFds[0]);
    close(pipeFds[0]);
    const int status = Wait(pid);
    const std::string shown = ReadAll(terminal);
    close(terminal);

    EXPECT_EQ(status, 0);
    int files = 0;
    EXPECT_EQ(StructureProblem(listing, kXml, files), "");
    EXPECT_EQ(files, kFiles);
    // "\r<count> entries  <directory>" and the erase, each line within the width.
    EXPECT_TRUE(StartsWith(shown, "\r")) << shown;
    EXPECT_NE(shown.find(" entries  "), std::string::npos) << shown;
    std::istringstream redraws(shown);
    for (std::string redraw; std::getline(redraws, redraw, '\r');)
        EXPECT_LT(redraw.size(), size.ws_col + std::string("\x1b[K").size()) << redraw;
    EXPECT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << "progress line not cleared";
}

}  // namespace
