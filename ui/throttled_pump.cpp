#include "throttled_pump.h"

#include <windows.h>

ThrottledPump::ThrottledPump(std::function<void()> poll, unsigned intervalMilliseconds)
    : poll_(std::move(poll)), interval_(intervalMilliseconds) {}

void ThrottledPump::Pump() {
    // A tick count read is a memory read, far cheaper than a queue poll.
    const unsigned long long now = GetTickCount64();
    if (polled_ && now - lastPoll_ < interval_) return;
    polled_ = true;
    lastPoll_ = now;
    poll_();
}
