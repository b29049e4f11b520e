#include "test_hold.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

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

}  // namespace

void HoldIfTestAsks() {
    if (const char* fifo = Asked("TEMBREL_TEST_HOLD_BEFORE_PARSE")) HoldOn(fifo);
}

bool HoldAfterFirstContentReadIfTestAsks(WalkHooks& hooks) {
    const char* fifo = Asked("TEMBREL_TEST_HOLD_AFTER_FIRST_READ");
    if (!fifo) return false;
    auto once = std::make_shared<std::once_flag>();
    hooks.afterContentRead = [once, path = std::string(fifo)](std::uint64_t) {
        std::call_once(*once, [&path] { HoldOn(path); });
    };
    return true;
}
