#pragma once
// A program started by the tests. A process still running when its object
// goes is terminated, so a failed test never leaves a window behind for the
// next one to find.
#include <windows.h>

#include <string>
#include <vector>

class ChildProcess {
public:
    // Starts program with the given arguments (each quoted as needed).
    // Throws std::runtime_error when the process cannot be created.
    ChildProcess(const std::wstring& program, const std::vector<std::wstring>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    DWORD Id() const { return info_.dwProcessId; }
    // True when the process ended within timeoutMs.
    bool WaitForExit(DWORD timeoutMs) const;
    bool Running() const { return !WaitForExit(0); }
    // True when the process's window thread came to wait for input, with
    // nothing left to handle, within timeoutMs.
    bool WaitUntilIdle(DWORD timeoutMs) const;
    DWORD ExitCode() const;

private:
    PROCESS_INFORMATION info_{};
};

// Runs a program to its end and returns its exit status; throws when it does
// not end within timeoutMs.
DWORD RunToEnd(const std::wstring& program, const std::vector<std::wstring>& arguments, DWORD timeoutMs);
