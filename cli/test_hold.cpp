#include "test_hold.h"

#include "interrupt.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

void HoldOn(const std::string& fifo) {
    // Opening a FIFO waits for its writer; reading, for the writer's close.
    std::FILE* hold = std::fopen(fifo.c_str(), "rb");
    if (!hold) return;
    while (std::fgetc(hold) != EOF) {
    }
    std::fclose(hold);
}

const char* Asked(const char* variable) {
    const char* path = std::getenv(variable);
    return path && *path ? path : nullptr;
}

// A stop signal is taken on a thread of its own, so a test that sends one
// during a hold waits here until it has been taken. A test that failed
// before sending it leaves no program waiting for good: after two minutes
// it goes on unstopped.
void WaitForStopIfTestAsks() {
    if (!Asked("TEMBREL_TEST_HOLD_UNTIL_STOPPED")) return;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!StopSignalled() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

void HoldIfTestAsks() {
    if (const char* fifo = Asked("TEMBREL_TEST_HOLD_BEFORE_PARSE")) {
        HoldOn(fifo);
        WaitForStopIfTestAsks();
    }
}

void HoldInCompareIfTestAsks() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* fifo = Asked("TEMBREL_TEST_HOLD_IN_COMPARE");
        if (!fifo) return;
        HoldOn(fifo);
        WaitForStopIfTestAsks();
    });
}

bool HoldAfterFirstContentReadIfTestAsks(WalkHooks& hooks) {
    const char* fifo = Asked("TEMBREL_TEST_HOLD_AFTER_FIRST_READ");
    if (!fifo) return false;
    auto once = std::make_shared<std::once_flag>();
    hooks.afterContentRead = [once, path = std::string(fifo)](std::uint64_t) {
        std::call_once(*once, [&path] {
            HoldOn(path);
            WaitForStopIfTestAsks();
        });
    };
    return true;
}
