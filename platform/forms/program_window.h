#pragma once
// ProgramWindow: a top-level window of one of the program's own window
// classes, whose messages go to the object that made it. One window
// procedure serves every such class: it finds the object stored at
// WM_NCCREATE and hands it each message (HandleMessage, which calls an OnXxx
// a message), inside GuardMessage; WM_NCDESTROY, the window's last message,
// it answers itself by letting go of the object. Used on the window's own
// (the main) thread only.
#include <windows.h>

#include <string>

class ProgramWindow {
public:
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    HWND Handle() const { return handle_; }

protected:
    ProgramWindow() = default;
    // The window must be gone or let go of (LetGo) by then.
    ~ProgramWindow() = default;

    // Registers the window class of this name once, with the program's icon,
    // the given cursor and background (either may be null), and this
    // procedure. False when the system refuses.
    static bool RegisterWindowClass(const std::wstring& className, HCURSOR cursor, HBRUSH background);
    // Makes the window of a class registered so, this object receiving its
    // messages from the first on. False when it did not come to be.
    bool CreateProgramWindow(const std::wstring& className, const std::wstring& caption, DWORD style, int x, int y,
                             int width, int height, HWND owner);
    // What the window is sent from now on does not reach this object any
    // more; the window itself, returned, is the caller's to destroy.
    HWND LetGo();

    // Answers one message; what it does not handle goes to DefWindowProcW.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnNcDestroy(WPARAM wParam, LPARAM lParam);

    HWND handle_ = nullptr;
};
