#pragma once
// Waiting on a condition of another process's windows: polled, because the
// tests have no way to be told, and bounded, so a broken program fails the
// test instead of hanging it.
#include <windows.h>

// Generous enough for a cold Wine on a loaded CI machine.
constexpr DWORD kPatientMs = 20000;
// A program's first window: starting a Wine process on a machine whose
// cores are all busy has been seen to take over 20 s.
constexpr DWORD kStartUpMs = 90000;

template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs = kPatientMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(2);
    }
}
