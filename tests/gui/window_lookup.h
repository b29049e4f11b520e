#pragma once
// Finding another process's windows and reading what a person would see of
// them: class, text, place, state. Positions are in the client coordinates
// of the top-level window, as a form lays out its controls.
#include <windows.h>

#include <string>
#include <vector>

// The top-level window of process pid with this exact caption (and class,
// when given), hidden or not; nullptr when there is none.
HWND FindTopWindow(DWORD pid, const std::wstring& caption, const std::wstring& className = std::wstring());

// The top-level windows of process pid, hidden ones included.
std::vector<HWND> TopWindows(DWORD pid);

// Every window inside top, nested ones included, in z-order.
std::vector<HWND> DescendantWindows(HWND top);

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);  // WM_GETTEXT, wide

// The window's rectangle in the client coordinates of top.
RECT RectIn(HWND top, HWND window);
// Size of the window's own client area.
SIZE ClientSize(HWND window);
LONG StyleOf(HWND window);

// Whether the window, frame included, stands in the middle of the screen
// (to the pixel, as halving an odd difference allows).
bool CentredOnScreen(HWND window);

// The window holding the keyboard focus in the thread that owns window.
HWND FocusedIn(HWND window);

// The control of this class whose top-left corner lies at (left, top) in
// top's client area; nullptr when there is none.
HWND FindControlAt(HWND top, const std::wstring& className, int left, int top_);
// The control of this class with exactly this text; nullptr when none.
HWND FindControlByText(HWND top, const std::wstring& className, const std::wstring& text);

// A one-line picture of a window for failure messages: class, text, rect.
std::string Describe(HWND top, HWND window);
