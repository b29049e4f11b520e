#pragma once
// What tembrel-list's exit status tells a script.
enum ExitCode : int {
    kExitDone = 0,
    kExitFailed = 1,    // the listing could not be made or written
    kExitUsage = 2,     // bad options or operands; nothing was touched
    kExitStopped = 130, // Ctrl-C: the listing is closed but holds only what was read
};
