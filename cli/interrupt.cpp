#include "interrupt.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void OnInterrupt(int signal) {
    interrupted.store(true, std::memory_order_relaxed);
    // A user whose stop does not come through (a hung network drive) can still
    // press Ctrl-C again.
    std::signal(signal, SIG_DFL);
}

}  // namespace

void CatchInterrupt() { std::signal(SIGINT, OnInterrupt); }

bool InterruptRequested() { return interrupted.load(std::memory_order_relaxed); }
