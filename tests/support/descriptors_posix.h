#pragma once
// Descriptor limits for tests that run a child process short of descriptors.
#include <sys/resource.h>

// The descriptor limit that leaves exactly `free` descriptors to be opened
// beside those open now (0 when they cannot be read). The limit bounds
// descriptor numbers, not how many are open: those a process inherited above
// it (a test runner's pipes) leave the numbers below it free, so a limit of
// the count open plus `free` would leave more, or fewer, than asked.
rlim_t LimitLeaving(int free);
