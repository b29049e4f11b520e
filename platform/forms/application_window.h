#pragma once
// The application's own window: it carries the application's title and the
// taskbar button, and owns the main form, as the platform's class library has
// it. It is visible but has no size, so only the taskbar and the task
// switcher show it. Minimising the program minimises this window, which
// hides the windows it owns; restoring it shows them again.
#include "program_window.h"

#include <windows.h>

#include <string>

class ApplicationWindow : public ProgramWindow {
public:
    explicit ApplicationWindow(const std::wstring& title);
    ~ApplicationWindow();

    void Minimize();

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
    void OnActivate(int state);
    void PassActivation();
};
