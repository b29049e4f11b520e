#pragma once
// Running a program as a child process, its output captured in files.
#include "platform/fs/sys_path.h"

#include <string>
#include <vector>

// Runs program with args (UTF-8 on Windows, bytes on POSIX) and waits for it.
// Its standard input is empty; its standard output and error go to the files
// named (created or truncated). Returns the exit status, or minus the signal
// number when a signal ended it.
int RunProgram(const std::string& program, const std::vector<std::string>& args, const SysPath& stdoutPath,
               const SysPath& stderrPath);
