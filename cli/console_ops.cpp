#include "console_ops.h"

#include "interrupt.h"
#include "engine/listing.h"

#include <string>

namespace {

// At most ten redraws a second: more would only cost time.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr unsigned long long kEntriesPerClockCheck = 256;

}  // namespace

void ConsoleOps::ShowProgress() {
    // A run shorter than one interval shows nothing, and nothing flickers.
    started_ = true;
    lastShown_ = Clock::now();
}

void ConsoleOps::PumpMessages(const AnsiString& directory) {
    ++entries_;
    if (InterruptRequested()) StopRequested = true;
    if (!line_.Active() || entries_ % kEntriesPerClockCheck != 0) return;
    const Clock::time_point now = Clock::now();
    if (now - lastShown_ < kRedrawInterval) return;
    lastShown_ = now;
    line_.Show(std::to_string(entries_) + " entries  ", directory.str());
}
