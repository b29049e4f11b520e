// Win32 twin of the child-process runner: CreateProcessW with inherited file
// handles as the child's standard streams. Arguments are UTF-8, so any name
// reaches the child exactly.
#include "process.h"
#include "tests/support/host_path.h"

#include <windows.h>

#include <stdexcept>

namespace {

std::wstring Wide(const std::string& utf8) { return SysPath(std::filesystem::u8path(utf8)).native(); }

// A handle the child inherits; closed when the runner returns.
class InheritedFile {
public:
    InheritedFile(const SysPath& path, DWORD access, DWORD disposition) {
        // The TRUE makes the handle inheritable; without it the child could not use the handle as
        // a standard stream.
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        handle_ = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        // A constructor that throws gets no destructor call, so CloseHandle never sees the invalid
        // handle.
        if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path.u8string());
    }
    ~InheritedFile() { CloseHandle(handle_); }
    // A copy would close the same handle twice.
    InheritedFile(const InheritedFile&) = delete;
    InheritedFile& operator=(const InheritedFile&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& args, const SysPath& stdoutPath,
               const SysPath& stderrPath) {
    // Windows passes one command line, not an array, so each argument is quoted separately before
    // joining with spaces.
    std::wstring commandLine = QuoteArgument(Wide(program));
    for (const std::string& arg : args) commandLine += L" " + QuoteArgument(Wide(arg));

    // Reading NUL gives end of file at once, so a child that reads its input does not wait for a
    // keyboard.
    InheritedFile input(L"NUL", GENERIC_READ, OPEN_EXISTING);
    InheritedFile output(stdoutPath, GENERIC_WRITE, CREATE_ALWAYS);
    InheritedFile error(stderrPath, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = output.get();
    startup.hStdError = error.get();
    PROCESS_INFORMATION process{};
    // With no application name given, the program comes from the first item of the command line.
    // CreateProcessW may write into that buffer, hence the mutable string, and the TRUE lets the
    // inheritable handles through.
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        throw std::runtime_error("cannot start " + program + ": error " + std::to_string(GetLastError()));
    // The exit code is final only once the process has ended; before that the query yields
    // STILL_ACTIVE.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Codes above the int range come out negative: 0xC0000005 becomes -1073741819.
    return static_cast<int>(exitCode);
}
