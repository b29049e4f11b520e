#pragma once
// The listing run pumps the window messages after every entry, and one real
// poll of the queue costs tens of microseconds. This pump reads a cheap clock
// on every call and polls only when the interval has passed since the last
// poll: the windows and the stop button stay responsive, the walk stays fast.
#include <functional>

class ThrottledPump {
public:
    explicit ThrottledPump(std::function<void()> poll, unsigned intervalMilliseconds = 15);

    // Polls when the interval has passed since the last poll (always the
    // first time).
    void Pump();

private:
    std::function<void()> poll_;
    unsigned long long interval_;
    unsigned long long lastPoll_ = 0;
    bool polled_ = false;
};
