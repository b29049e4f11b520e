#pragma once
// The application's own window: it carries the application's title and the
// taskbar button, and owns the main form, as the platform's class library has
// it. It is visible but has no size, so only the taskbar and the task
// switcher show it. Minimising the program minimises this window, which
// hides the windows it owns; restoring it shows them again.
#include <windows.h>

#include <string>

class TForm;

class ApplicationWindow {
public:
    explicit ApplicationWindow(const std::wstring& title);
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

    HWND Handle() const { return handle_; }
    void Minimize();

    // The window class's procedure: finds the object stored at WM_NCCREATE.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
    void OnActivate(int state);
    void PassActivation();
    LRESULT OnNcDestroy(WPARAM wParam, LPARAM lParam);

    HWND handle_ = nullptr;
};
