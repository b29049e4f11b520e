#pragma once
// Acting on another process's controls as a person would, through the
// messages the controls themselves answer.
#include <windows.h>

#include <string>
#include <vector>

// Replaces an edit's text (WM_SETTEXT); waits until the control took it.
void SetText(HWND control, const std::wstring& text);

// Queues a click and returns at once: for clicks whose handler may run a
// modal loop (a message box) or a long run that the test wants to watch.
void PostClick(HWND button);
// Clicks and returns when the click's handler has returned, so whatever the
// click started has ended. Throws when that takes longer than timeoutMs.
void ClickAndWait(HWND button, DWORD timeoutMs);

bool IsChecked(HWND button);

// The lines of a list box, and its selected line (-1 for none).
std::vector<std::wstring> ListItems(HWND listBox);
int SelectedItem(HWND listBox);
// Selects a line (-1 clears the selection); as LB_SETCURSEL, no notification.
void SelectItem(HWND listBox, int index);

// A key pressed and released on the focused control, through the owner's
// message queue as the keyboard would deliver it.
void PostKey(HWND focused, WPARAM virtualKey);

// Presses a dialog's command (IDOK, IDCANCEL) as its button would, through
// the dialog's command message; returns at once.
void PostCommand(HWND dialog, int id);

// Returns when the window's thread takes messages again: once the handler it
// is in has returned, or has entered a modal loop.
void WaitForMessageLoop(HWND window);

// Asks a window to close (WM_CLOSE), as its close box does.
void PostClose(HWND window);
