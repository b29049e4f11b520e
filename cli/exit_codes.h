#pragma once
// What tembrel-list's exit status tells a script.
enum ExitCode : int {
    kExitDone = 0,
    kExitFailed = 1,      // the listing could not be made or written
    kExitDifferences = 1,  // --compare: the listings differ
    kExitUsage = 2,       // bad options or operands; nothing was touched (--compare: or a listing unreadable, or the report unwritable)
    kExitIncomplete = 3,  // written, but some directories could not be read (one stderr line each); --compare: a listing is incomplete
    kExitInterrupted = 130,  // Ctrl-C: the listing is closed but holds only what was read
    kExitTerminated = 143,   // SIGTERM: the same
};
