// POSIX twin: SIGINT and SIGTERM.
//
// The signals are taken by a thread of their own with sigwait, never by a
// handler: every other thread blocks them, since each inherits the mask set
// here before any thread exists. So a signal cannot land on a thread that is
// busy elsewhere (a thread sanitizer holds a handler back until that thread
// next calls into the library, which may be never), and of two signals that
// are pending together the kernel hands the lower-numbered over first, so
// SIGINT followed by SIGTERM is always said as SIGINT's stop.
#include "interrupt.h"

#include "exit_codes.h"
#include "engine/listing.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <thread>

namespace {

constexpr long long kPatienceNanoseconds = 2'000'000'000;

// Written by the signal thread only (or, where none could be had, by the
// handler); read by any.
std::atomic<int> stopSignal{0};

long long Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Ends the process as the signal ends one that does not catch it.
[[noreturn]] void EndBy(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    std::raise(signal);
    std::_Exit(signal == SIGTERM ? kExitTerminated : kExitInterrupted);
}

void TakeStopSignals(sigset_t signals) {
    long long stopAt = 0;
    for (;;) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) continue;
        if (stopSignal.load() == 0) {
            stopAt = Now();
            stopSignal.store(signal);
            // A file being read for its digests is given up at once.
            ContentStopRequested.store(true);
        } else if (Now() - stopAt > kPatienceNanoseconds) {
            // The stop has not come through (a hung network drive).
            EndBy(signal);
        }
    }
}

// Where no thread can be had for them: the first signal raises the flag
// from a handler, and the next one ends the process at once.
extern "C" void OnStopSignal(int signal) {
    int none = 0;
    if (stopSignal.compare_exchange_strong(none, signal)) ContentStopRequested.store(true);
}

}  // namespace

void CatchStopSignals() {
    const sigset_t signals = StopSignals();
    // Taken even where the program was started with them ignored, as a
    // handler would take them.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        // Lives as long as the process; nothing joins it.
        std::thread(TakeStopSignals, signals).detach();
    } catch (const std::system_error&) {
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    }
}

bool StopSignalled() { return stopSignal.load(std::memory_order_relaxed) != 0; }

int StopSignalExitCode() { return stopSignal.load() == SIGTERM ? kExitTerminated : kExitInterrupted; }
