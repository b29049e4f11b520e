#pragma once
// Hooks for the tests, so that what happens at an exact point of a run can
// be shown without racing it. Each waits, where the variable names a FIFO,
// until a writer has opened and closed it; nothing happens without it.
//   TEMBREL_TEST_HOLD_BEFORE_PARSE: at start-up, its stop signals already
//   caught, before the command line is read; with
//   TEMBREL_TEST_HOLD_UNTIL_STOPPED set, then also until a stop signal has
//   been taken.
//   TEMBREL_TEST_HOLD_AFTER_FIRST_READ: after the first read of the first
//   file read for its digests, on the thread reading it; with
//   TEMBREL_TEST_HOLD_UNTIL_STOPPED set, then also until a stop signal has
//   been taken.
//   TEMBREL_TEST_HOLD_IN_COMPARE: --compare of two listings, the first time
//   the reading of them asks whether to stop (some way into them); with
//   TEMBREL_TEST_HOLD_UNTIL_STOPPED set, then also until a stop signal has
//   been taken.
#include "walk/find.h"

void HoldIfTestAsks();

// Sets hooks to hold after the first content read when the test asks;
// returns whether it did (the walk is then to be given the hooks).
bool HoldAfterFirstContentReadIfTestAsks(WalkHooks& hooks);

// Holds there when the test asks (once a run: later calls return at once).
void HoldInCompareIfTestAsks();
