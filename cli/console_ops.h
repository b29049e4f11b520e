#pragma once
// What a listing run asks of the windows, done on a console: the progress
// window becomes a status line on stderr, the stop button becomes Ctrl-C, and
// there are no commands to enable or disable.
#include "status_line.h"
#include "platform/text/name_encoding.h"
#include "engine/window_ops.h"

#include <atomic>
#include <chrono>
#include <cstdint>

class ConsoleOps : public WindowOps {
public:
    // names: the encoding of the names the walk passes on. contentBytes,
    // when files are read for their digests: the bytes read so far (added
    // to by the reading threads), shown with their rate.
    explicit ConsoleOps(NameEncoding names, const std::atomic<std::uint64_t>* contentBytes = nullptr)
        : line_(names), contentBytes_(contentBytes) {}

    void ShowProgress() override;
    void SetCommandsEnabled(bool) override {}
    void CloseProgress() override { line_.Clear(); }
    // Runs after every entry, so it does as little as it can: the clock is
    // read only every few hundred entries.
    void PumpMessages(const AnsiString& directory) override;
    // One stderr line each: the listing holds the directory empty, or the
    // entry without what could not be read.
    void ProblemFound(const Problem& problem) override;
    // The walk waits for files to be read: the line keeps moving and a stop
    // is heard.
    void WaitingForContent(const AnsiString& directory) override;

private:
    void CheckStop();
    void Redraw(const AnsiString& directory);
    using Clock = std::chrono::steady_clock;

    StatusLine line_;
    unsigned long long entries_ = 0;
    Clock::time_point lastShown_;
    const std::atomic<std::uint64_t>* contentBytes_;
    Clock::time_point started_;
};
