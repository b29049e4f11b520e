#include "application_window.h"

#include "application.h"
#include "form.h"
#include "platform/text/exception.h"

namespace {

const wchar_t kClassName[] = L"TApplication";

}  // namespace

ApplicationWindow::ApplicationWindow(const std::wstring& title) {
    // Never seen, so neither a cursor nor a background of its own.
    if (!RegisterWindowClass(kClassName, nullptr, nullptr))
        throw Exception("Cannot register the application's window class");
    // No size, at the middle of the screen: minimising and restoring animate
    // from there, and nothing of it is ever seen but its taskbar button.
    if (!CreateProgramWindow(kClassName, title, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                             GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr))
        throw Exception("Error creating the application's window");
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
}

ApplicationWindow::~ApplicationWindow() {
    if (const HWND window = LetGo()) DestroyWindow(window);
}

// The taskbar's own way, so the system hides the owned windows as it does
// for a click on the button.
void ApplicationWindow::Minimize() { SendMessageW(Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0); }

LRESULT ApplicationWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            return OnSysCommand(wParam, lParam);
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam));
            return 0;
        case WM_CLOSE:
            // The taskbar's close: as the main form's close box.
            if (TForm* main = Application->MainForm()) main->Close();
            return 0;
        default:
            return DefWindowProcW(Handle(), message, wParam, lParam);
    }
}

LRESULT ApplicationWindow::OnSysCommand(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = DefWindowProcW(Handle(), WM_SYSCOMMAND, wParam, lParam);
    // Restored: the owned windows are back, and so is the activation.
    if ((wParam & 0xFFF0) == SC_RESTORE) PassActivation();
    return result;
}

void ApplicationWindow::OnActivate(int state) {
    if (state != WA_INACTIVE && !IsIconic(Handle())) PassActivation();
}

// The application's window never keeps the activation: it goes to the
// window that last had it (a dialog, the progress window), or else to the
// main form.
void ApplicationWindow::PassActivation() {
    TForm* main = Application->MainForm();
    if (main == nullptr || !IsWindowVisible(main->Handle())) return;
    HWND last = GetLastActivePopup(Handle());
    SetActiveWindow(last != nullptr && last != Handle() && IsWindowVisible(last) ? last : main->Handle());
}
