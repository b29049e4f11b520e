// Win32 twin: Ctrl-C and Ctrl-Break through the console's handler, which the
// system calls on a thread of its own.
#include "interrupt.h"

#include "exit_codes.h"
#include "engine/listing.h"

#include <windows.h>

#include <atomic>

namespace {

constexpr unsigned long long kPatienceMilliseconds = 2000;

std::atomic<bool> stopped{false};
std::atomic<unsigned long long> stopAt{0};

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    bool expected = false;
    if (stopped.compare_exchange_strong(expected, true)) {
        stopAt.store(GetTickCount64());
        // A file being read for its digests is given up at once.
        ContentStopRequested.store(true);
        return TRUE;
    }
    // Each event comes on a thread of its own: one racing the first may find
    // the time not yet stored, and counts as coming at once. FALSE hands the
    // event to the default handler, which ends the process.
    const unsigned long long since = stopAt.load();
    return since != 0 && GetTickCount64() - since > kPatienceMilliseconds ? FALSE : TRUE;
}

}  // namespace

void CatchStopSignals() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool StopSignalled() { return stopped.load(std::memory_order_relaxed); }

int StopSignalExitCode() { return kExitInterrupted; }
