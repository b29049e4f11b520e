// tembrel-list.exe writing its messages on a real console: a console of the
// test's own, its screen read back as the characters it shows.
#include "cli_test_support.h"
#include "tests/support/host_path.h"

#include "platform/fs/system_error.h"
#include "platform/text/cp1251.h"

#include <windows.h>

#include <cstdlib>

namespace {

// The test's own console for the length of a test; its screen is what the
// child writes on.
class OwnConsole {
public:
    OwnConsole() {
        FreeConsole();
        ok_ = AllocConsole() != 0;
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        screen_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
        ok_ = ok_ && screen_ != INVALID_HANDLE_VALUE;
    }
    ~OwnConsole() {
        if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
        FreeConsole();
    }
    OwnConsole(const OwnConsole&) = delete;
    OwnConsole& operator=(const OwnConsole&) = delete;

    bool ok() const { return ok_; }
    HANDLE screen() const { return screen_; }

    // The screen's first rows run together (a long line wraps), without
    // the blanks after the text.
    std::wstring Text(int rows) const {
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (!GetConsoleScreenBufferInfo(screen_, &info)) return L"";
        std::wstring text(static_cast<std::size_t>(info.dwSize.X * rows), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen_, &text[0], static_cast<DWORD>(text.size()), COORD{0, 0}, &read);
        text.resize(read);
        text.erase(text.find_last_not_of(L' ') + 1);
        return text;
    }

private:
    bool ok_ = false;
    HANDLE screen_ = INVALID_HANDLE_VALUE;
};

// Runs the program with its standard error on the console.
DWORD RunOnConsole(const OwnConsole& console, const std::wstring& arguments) {
    std::wstring commandLine = QuoteArgument(WindowsPath(TEMBREL_LIST_PROGRAM)) + L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = console.screen();
    startup.hStdError = console.screen();
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return 1000;
    WaitForSingleObject(process.hProcess, 60000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

// A Cyrillic name in a message shows as itself on a console, whose code
// page (the OEM one) is not the ANSI one the message is made in; in a UTF-8
// run too.
TEST_F(CliTest, MessagesOnAConsoleShowTheirNamesAsTheyAre) {
    OwnConsole console;
    if (!console.ok()) GTEST_SKIP() << "no console could be made: error " << GetLastError();
    const std::wstring missing = scratch.Path("Отчёт").native();
    for (const wchar_t* encoding : {L"windows-1251", L"utf-8"}) {
        CONSOLE_SCREEN_BUFFER_INFO info;
        ASSERT_TRUE(GetConsoleScreenBufferInfo(console.screen(), &info));
        DWORD written = 0;
        FillConsoleOutputCharacterW(console.screen(), L' ', static_cast<DWORD>(info.dwSize.X * info.dwSize.Y), COORD{0, 0},
                                    &written);
        SetConsoleCursorPosition(console.screen(), COORD{0, 0});
        EXPECT_EQ(RunOnConsole(console, std::wstring(L"--encoding ") + encoding + L" " + QuoteArgument(missing) + L" -"),
                  1u);
        EXPECT_EQ(console.Text(4), L"tembrel-list: \"" + missing + L"\" is not an existing directory")
            << "code page " << GetConsoleOutputCP() << ", " << encoding;
    }
}

// A directory that cannot be read inside one whose name code page 1251
// cannot spell (日本): a windows-1251 run names it on a console by the
// system's own name, while a file or a pipe gets the listing's encoding, as
// the listing spells it ("??").
TEST_F(CliTest, CannotReadMessagesOnAConsoleShowTheSystemsNames) {
    const char* fixtures = std::getenv("TEMBREL_HOST_FIXTURES");
    if (!fixtures) GTEST_SKIP() << "no tree Wine cannot read made for this run";
    OwnConsole console;
    if (!console.ok()) GTEST_SKIP() << "no console could be made: error " << GetLastError();
    const std::wstring tree = WindowsPath(std::string(fixtures) + "/unreadable-cjk");
    const SysPath output = scratch.Path("out.txt");
    const std::wstring arguments =
        L"--encoding windows-1251 " + QuoteArgument(tree) + L" " + QuoteArgument(output.native());
    EXPECT_EQ(RunOnConsole(console, arguments), 3u);
    const std::wstring shown = console.Text(12);
    EXPECT_EQ(shown.find(L"tembrel-list: cannot read \"" + tree + L"\\日本\\"), 0u) << SysPath(shown).u8string();
    EXPECT_EQ(shown.find(L"\\??\\"), std::wstring::npos) << SysPath(shown).u8string();

    const CliResult piped = RunCli({"--encoding", "windows-1251", Arg(SysPath(tree)), Arg(output)});
    EXPECT_EQ(piped.exitCode, 3);
    const std::string ansiTree = Arg(SysPath(tree));
    EXPECT_EQ(OnlyLine(piped.err).find("tembrel-list: cannot read \"" + ansiTree + "\\??\\"), 0u) << piped.err;
}

// So is a DIRECTORY that is refused outright.
TEST_F(CliTest, RefusedDirectoryOnAConsoleIsShownByTheSystemsName) {
    const char* fixtures = std::getenv("TEMBREL_HOST_FIXTURES");
    if (!fixtures) GTEST_SKIP() << "no folder named in another script made for this run";
    OwnConsole console;
    if (!console.ok()) GTEST_SKIP() << "no console could be made: error " << GetLastError();
    const std::wstring missing = WindowsPath(std::string(fixtures) + "/unreadable-cjk") + L"\\日本\\missing";
    const std::wstring arguments = L"--encoding windows-1251 " + QuoteArgument(missing) + L" " +
                                   QuoteArgument(scratch.Path("out.txt").native());
    EXPECT_EQ(RunOnConsole(console, arguments), 1u);
    const std::wstring shown = console.Text(12);
    EXPECT_EQ(shown, L"tembrel-list: \"" + missing + L"\" is not an existing directory") << SysPath(shown).u8string();
}

// A listing written on a console, where a person reads it, is written in
// UTF-16 unless an encoding is asked for: every name shows as it is, one
// the ANSI code page cannot hold too, and so do the fixed texts.
TEST_F(CliTest, ListingOnAConsoleShowsEveryNameAsItIs) {
    OwnConsole console;
    if (!console.ok()) GTEST_SKIP() << "no console could be made: error " << GetLastError();
    const TempTree tree = MakeTree({"Ωμέγα.txt"});
    EXPECT_EQ(RunOnConsole(console, QuoteArgument(tree.Root().native())), 0u);
    const std::wstring shown = console.Text(8);
    EXPECT_NE(shown.find(L"Список файлов в директории \""), std::wstring::npos) << AnsiFromWide(shown).str();
    EXPECT_NE(shown.find(L"файл \"Ωμέγα.txt\""), std::wstring::npos) << AnsiFromWide(shown).str();
}

// Runs the program with no standard handles at all, as a program started
// detached is; its exit status (CTest's own limit ends one that hangs).
DWORD RunWithoutStandardHandles(const std::wstring& arguments) {
    std::wstring commandLine = QuoteArgument(WindowsPath(TEMBREL_LIST_PROGRAM)) + L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // and no handles at all
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                        &startup, &process))
        return ~DWORD{0};
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = ~DWORD{0};
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

// Started without standard handles, the program keeps its messages out of
// the listing: the file it opens does not take standard error's place.
TEST_F(CliTest, MissingStandardHandlesLeaveTheListingAlone) {
    const char* fixtures = std::getenv("TEMBREL_HOST_FIXTURES");
    if (!fixtures) GTEST_SKIP() << "no tree Wine cannot read made for this run";
    const std::string tree = std::string(fixtures) + "/unreadable-tree";
    const SysPath output = scratch.Path("out.txt");
    EXPECT_EQ(RunWithoutStandardHandles(QuoteArgument(WindowsPath(tree)) + L" " + QuoteArgument(output.native())), 3u);
    const std::string listing = ReadFile(output);
    EXPECT_EQ(listing.rfind(Cp1251("Список файлов в директории \""), 0), 0u) << listing;
    EXPECT_EQ(listing.find("tembrel-list"), std::string::npos) << listing;
}

// Started without standard output, a listing meant for it would go nowhere:
// the program fails.
TEST_F(CliTest, MissingStandardOutputForTheListingIsAFailure) {
    const TempTree tree = MakeTree({"a.txt"});
    EXPECT_EQ(RunWithoutStandardHandles(QuoteArgument(tree.Root().native()) + L" -"), 1u);
}

}  // namespace

namespace {

// --compare names the system's own reason where a listing cannot be opened
// (a folder given as OLD: access denied), not the text of another code.
TEST_F(CliTest, CompareNamesTheSystemsReasonForAListingItCannotOpen) {
    TempTree tree;
    tree.Add("a.txt", "a");
    const CliResult result = RunCli({"--compare", Arg(tree.Root()), Arg(tree.Root())});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "tembrel-list: cannot read \"" + Arg(tree.Root()) + "\": " +
                              SystemErrorTextUtf8(ERROR_ACCESS_DENIED) + "\n");
}

}  // namespace
