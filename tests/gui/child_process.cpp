/*
 * Wraps one Win32 process from start to clean-up. The constructor fills info_, whose process
 * handle all later waits and queries use, and the destructor ends the process if needed and closes
 * both handles. RunToEnd builds on this, so a program that overruns its time is terminated as the
 * exception leaves the function.
 */
#include "child_process.h"

#include "tests/support/host_path.h"
#include "wait_until.h"

#include <stdexcept>

ChildProcess::ChildProcess(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    // The program is repeated as the first argument, as programs expect. CreateProcessW may write
    // into this buffer, so it cannot be constant.
    std::wstring commandLine = QuoteArgument(program);
    for (const std::wstring& argument : arguments) commandLine += L" " + QuoteArgument(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &info_)) {
        throw std::runtime_error("cannot start " + AnsiFromWide(program).str() + ", error " +
                                 std::to_string(GetLastError()));
    }
}

ChildProcess::~ChildProcess() {
    if (Running()) {
        TerminateProcess(info_.hProcess, 1);
        // Termination is asynchronous, so wait for the process to be really gone.
        WaitForExit(kPatientMs);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

bool ChildProcess::WaitForExit(DWORD timeoutMs) const {
    return WaitForSingleObject(info_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

bool ChildProcess::WaitUntilIdle(DWORD timeoutMs) const {
    return WaitForInputIdle(info_.hProcess, timeoutMs) == 0;
}

DWORD ChildProcess::ExitCode() const {
    // Also what a process that is still running reports, so wait for the exit first.
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

DWORD RunToEnd(const std::wstring& program, const std::vector<std::wstring>& arguments, DWORD timeoutMs) {
    ChildProcess process(program, arguments);
    if (!process.WaitForExit(timeoutMs))
        throw std::runtime_error(AnsiFromWide(program).str() + " did not end in time");
    return process.ExitCode();
}
