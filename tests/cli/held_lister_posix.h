#pragma once
// The lister started by hand, for tests that act on it while it runs:
// signals, terminals, a walk held by an unread pipe.
#include <pty.h>
#include <sys/types.h>

#include <string>
#include <vector>

// The program's argv: TEMBREL_LIST_PROGRAM, then args (which must outlive it).
std::vector<char*> Argv(const std::vector<std::string>& args);

// The lister started with its standard output on a pipe the test reads; by
// not reading, the test holds the walk still. Standard error goes to errPath,
// or to a new terminal of the given size whose other end is in `terminal`.
struct HeldLister {
    pid_t pid = -1;
    int output = -1;
    int terminal = -1;
};

HeldLister StartHeld(const std::vector<std::string>& args, const std::string& errPath, winsize* terminalSize);

// Everything read from fd until its end.
std::string ReadAll(int fd);

// The child's exit status, or minus the signal that ended it.
int Wait(pid_t pid);
