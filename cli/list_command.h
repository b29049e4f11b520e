#pragma once
// One listing from the command line: checks the operands, runs the engine and
// turns its outcome into an exit status and at most one line on stderr.
#include "options.h"

#include <cstdio>

// into: a stream the listing is written into instead of OUTPUT (flushed,
// not closed), for a comparison to read; a stop is then not said here, the
// comparison says it.
int RunListCommand(const CliOptions& options, std::FILE* into = nullptr);

// Writes "tembrel-list: <problem>" as one line on stderr.
void Complain(const std::string& problem);
// The same, with the line as a Windows console is shown it (error_output.h).
void Complain(const std::string& problem, const std::string& consoleProblem);
