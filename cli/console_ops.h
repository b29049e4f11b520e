#pragma once
// What a listing run asks of the windows, done on a console: the progress
// window becomes a status line on stderr, the stop button becomes Ctrl-C, and
// there are no commands to enable or disable.
#include "status_line.h"
#include "platform/text/name_encoding.h"
#include "engine/window_ops.h"

#include <chrono>

class ConsoleOps : public WindowOps {
public:
    // names: the encoding of the names the walk passes on.
    explicit ConsoleOps(NameEncoding names) : line_(names) {}

    void ShowProgress() override;
    void SetCommandsEnabled(bool) override {}
    void CloseProgress() override { line_.Clear(); }
    // Runs after every entry, so it does as little as it can: the clock is
    // read only every few hundred entries.
    void PumpMessages(const AnsiString& directory) override;
    // One stderr line each: the listing holds the directory empty, or the
    // entry without what could not be read.
    void ProblemFound(const Problem& problem) override;

private:
    using Clock = std::chrono::steady_clock;

    StatusLine line_;
    unsigned long long entries_ = 0;
    Clock::time_point lastShown_;
};
