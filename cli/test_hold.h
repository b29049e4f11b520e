#pragma once
// A hook for the tests, so that what happens at start-up can be shown
// without racing it: with TEMBREL_TEST_HOLD_BEFORE_PARSE naming a FIFO, the
// program, its stop signals already caught, waits until a writer has opened
// and closed it. Nothing happens without the variable.
void HoldIfTestAsks();
