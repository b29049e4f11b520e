#include "test_hold.h"

#include <cstdio>
#include <cstdlib>

void HoldIfTestAsks() {
    const char* path = std::getenv("TEMBREL_TEST_HOLD_BEFORE_PARSE");
    if (!path || !*path) return;
    // Opening a FIFO waits for its writer; reading, for the writer's close.
    std::FILE* hold = std::fopen(path, "rb");
    if (!hold) return;
    while (std::fgetc(hold) != EOF) {
    }
    std::fclose(hold);
}
