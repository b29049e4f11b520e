/*
 * Starts a child with fork or forkpty, hands the caller the read end of its output pipe, and
 * offers the calls to drain that pipe and collect the exit status. A test normally drains before
 * it waits, since a child blocked on a full pipe cannot exit.
 */
#include "held_lister_posix.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

std::vector<char*> Argv(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(TEMBREL_LIST_PROGRAM)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

HeldLister StartHeld(const std::vector<std::string>& args, const std::string& errPath, winsize* terminalSize) {
    HeldLister lister;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return lister;
    const std::vector<char*> argv = Argv(args);
    lister.pid = terminalSize ? forkpty(&lister.terminal, nullptr, nullptr, terminalSize) : fork();
    if (lister.pid == 0) {
        // forkpty has already put all three standard streams on the new terminal, so this moves
        // standard output alone back to the pipe.
        dup2(pipeFds[1], STDOUT_FILENO);
        if (!terminalSize) dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        close(pipeFds[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held this write end, ReadAll on the output would never see end of file.
    close(pipeFds[1]);
    lister.output = pipeFds[0];
    return lister;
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

