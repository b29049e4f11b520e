// POSIX twin: SIGINT and SIGTERM.
#include "interrupt.h"

#include "exit_codes.h"
#include "engine/listing.h"

#include <atomic>
#include <csignal>
#include <ctime>

namespace {

constexpr long long kPatienceNanoseconds = 2'000'000'000;

std::atomic<int> stopSignal{0};
std::atomic<long long> stopAt{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long long>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the flags are set from a signal handler");

// clock_gettime is safe in a signal handler.
long long Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

extern "C" void OnStopSignal(int signal) {
    int none = 0;
    if (stopSignal.compare_exchange_strong(none, signal)) {
        stopAt.store(Now());
        // A file being read for its digests is given up at once.
        ContentStopRequested.store(true);
        return;
    }
    if (Now() - stopAt.load() > kPatienceNanoseconds) {
        // The stop has not come through: end the way the signal ends a process.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // Restarted calls: a write to a slow pipe is not cut short. Both signals
    // blocked while the handler runs, so it never interrupts itself.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopSignalled() { return stopSignal.load(std::memory_order_relaxed) != 0; }

int StopSignalExitCode() { return stopSignal.load() == SIGTERM ? kExitTerminated : kExitInterrupted; }
