// The pump benchmark's driver: lists one tree with the window program and
// with tembrel-list, both under Wine, and measures how soon a stop takes
// effect. Run by bench/gui_pump.sh.
//
//   gui_bench DIRECTORY WORK_DIRECTORY
#include "built_programs.h"
#include "child_process.h"
#include "tests/support/host_path.h"
#include "tembrel_app.h"
#include "tests/support/temp_tree.h"
#include "wait_until.h"
#include "window_input.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time during a run cannot distort a measurement.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Milliseconds from start until condition holds, polled without pause; -1
// when it does not hold within a minute.
template <typename Condition>
double MillisecondsUntil(Clock::time_point start, Condition condition) {
    // The condition is tested before the time limit, so one that already holds never gives -1.
    // Sleep(0) only yields the processor, which keeps the polling from adding a timer tick to the
    // result.
    while (!condition()) {
        if (SecondsSince(start) > 60) return -1;
        Sleep(0);
    }
    return SecondsSince(start) * 1000;
}

// Takes a copy, so sorting leaves the caller's samples in order. The list must not be empty. Three
// values give the middle one, index 1; ten give index 5, the upper of the two in the middle.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times the whole life of the process, start-up included. A failed run is reported but its time is
// still returned; one that takes over ten minutes throws.
double TimeCli(const SysPath& directory, const SysPath& output) {
    const Clock::time_point start = Clock::now();
    const DWORD status =
        RunToEnd(TembrelListProgram(), {L"--format", L"text", directory.native(), output.native()}, 600000);
    const double seconds = SecondsSince(start);
    if (status != 0) std::printf("tembrel-list ended with status %lu\n", status);
    return seconds;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gui_bench DIRECTORY WORK_DIRECTORY\n");
        return 2;
    }
    const SysPath tree = argv[1];
    const SysPath work = argv[2];
    const SysPath empty = work / L"empty\\";
    // Listing an empty directory costs hardly more than starting the program, which is how
    // start-up is measured below.
    CreateDirectoryW(empty.c_str(), nullptr);
    const int rounds = 3;

    std::vector<double> startup, cli, gui, hidden, buttonsBack;
    // Start-up under Wine varies more than the walk: take more samples.
    for (int i = 0; i < 3 * rounds; ++i) startup.push_back(TimeCli(empty, work / L"empty.txt"));
    for (int i = 0; i < rounds; ++i) cli.push_back(TimeCli(tree, work / L"cli.txt"));

    // One window program serves all the runs, so its times hold no process start-up, unlike those
    // of the command-line lister.
    TembrelApp app;
    app.PrepareRun(tree, work / L"gui.txt", kTextFormat, false);
    for (int i = 0; i < rounds; ++i) {
        const Clock::time_point start = Clock::now();
        app.RunAndWait();
        gui.push_back(SecondsSince(start));
        if (!IsWindowEnabled(app.Control("Button3")) || !IsWindowEnabled(app.Control("Button4")))
            std::printf("the buttons are not back after the run\n");
    }
    // Must come before the stopped runs, which are still set to write to gui.txt. Each round
    // reuses its file name, so only the last listing of either program is compared.
    const bool same = ReadFile(work / L"gui.txt") == ReadFile(work / L"cli.txt");

    HWND create = app.Control("Button3");
    HWND stopButton = app.ProgressControl("Button1");
    for (int i = 0; i < 10; ++i) {
        PostClick(create);
        if (!WaitUntil([&] { return IsWindowVisible(app.Progress()) != FALSE; })) return 1;
        // The waits run from 100 ms to 370 ms. The tree must take longer than that to list, or a
        // stop would meet a run that is already over.
        Sleep(static_cast<DWORD>(100 + 30 * i));  // stop at different depths of the walk
        // Taken before the click is posted, so the time the message spends in the queue counts
        // too.
        const Clock::time_point start = Clock::now();
        PostClick(stopButton);
        // Both times share one start and are taken in turn, so the second is never the shorter.
        hidden.push_back(MillisecondsUntil(start, [&] { return !IsWindowVisible(app.Progress()); }));
        // The run has really ended once the create button is back.
        buttonsBack.push_back(MillisecondsUntil(start, [&] { return IsWindowEnabled(create) != FALSE; }));
        if (hidden.back() < 0 || buttonsBack.back() < 0) return 1;
    }
    PostClose(app.Main());
    app.Process().WaitForExit(kPatientMs);

    // Removes the start-up share for a fairer ratio: medians of 2.5 s and 0.5 s would leave 2.0 s
    // of walking.
    const double cliNet = Median(cli) - Median(startup);
    std::printf("listing (text form), median of %d:\n", rounds);
    std::printf("  tembrel-list.exe        %7.3f s  (of which process start-up %.3f s)\n", Median(cli),
                Median(startup));
    std::printf("  tembrel.exe (GUI)       %7.3f s  (click to buttons back)\n", Median(gui));
    std::printf("  ratio GUI / CLI         %7.3f    (goal <= 1.15)\n", Median(gui) / Median(cli));
    std::printf("  ratio GUI / CLI walk    %7.3f    (CLI less its start-up)\n", Median(gui) / cliNet);
    std::printf("  same bytes              %s\n", same ? "yes" : "NO");
    std::printf("stop latency from the click posted to the stop button, 10 stops (goal < 100 ms):\n");
    std::printf("  progress window hidden  median %6.1f ms, max %6.1f ms\n", Median(hidden),
                *std::max_element(hidden.begin(), hidden.end()));
    std::printf("  create button enabled   median %6.1f ms, max %6.1f ms\n", Median(buttonsBack),
                *std::max_element(buttonsBack.begin(), buttonsBack.end()));
    // Only differing bytes fail the benchmark here; the goals are printed but not enforced.
    return same ? 0 : 1;
}
