#include "application_window.h"

#include "application.h"
#include "form.h"
#include "message_guard.h"
#include "platform/text/exception.h"

namespace {

const wchar_t kClassName[] = L"TApplication";

void RegisterWindowClass() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (GetClassInfoExW(instance, kClassName, &windowClass)) return;
    windowClass.lpfnWndProc = ApplicationWindow::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) == 0) throw Exception("Cannot register the application's window class");
}

}  // namespace

ApplicationWindow::ApplicationWindow(const std::wstring& title) {
    RegisterWindowClass();
    // No size, at the middle of the screen: minimising and restoring animate
    // from there, and nothing of it is ever seen but its taskbar button.
    const HWND created = CreateWindowExW(0, kClassName, title.c_str(),
                                         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                         GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                                         nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (created == nullptr || handle_ != created) throw Exception("Error creating the application's window");
    ShowWindow(handle_, SW_SHOWNOACTIVATE);
}

ApplicationWindow::~ApplicationWindow() {
    const HWND window = handle_;
    if (window == nullptr) return;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    handle_ = nullptr;
    DestroyWindow(window);
}

// The taskbar's own way, so the system hides the owned windows as it does
// for a click on the button.
void ApplicationWindow::Minimize() { SendMessageW(handle_, WM_SYSCOMMAND, SC_MINIMIZE, 0); }

LRESULT CALLBACK ApplicationWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created = static_cast<ApplicationWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<ApplicationWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return GuardMessage([&] { return self->HandleMessage(message, wParam, lParam); });
}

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
        case WM_NCDESTROY:
            return OnNcDestroy(wParam, lParam);
        default:
            return DefWindowProcW(handle_, message, wParam, lParam);
    }
}

LRESULT ApplicationWindow::OnSysCommand(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = DefWindowProcW(handle_, WM_SYSCOMMAND, wParam, lParam);
    // Restored: the owned windows are back, and so is the activation.
    if ((wParam & 0xFFF0) == SC_RESTORE) PassActivation();
    return result;
}

void ApplicationWindow::OnActivate(int state) {
    if (state != WA_INACTIVE && !IsIconic(handle_)) PassActivation();
}

// The application's window never keeps the activation: it goes to the
// window that last had it (a dialog, the progress window), or else to the
// main form.
void ApplicationWindow::PassActivation() {
    TForm* main = Application->MainForm();
    if (main == nullptr || !IsWindowVisible(main->Handle())) return;
    HWND last = GetLastActivePopup(handle_);
    SetActiveWindow(last != nullptr && last != handle_ && IsWindowVisible(last) ? last : main->Handle());
}

LRESULT ApplicationWindow::OnNcDestroy(WPARAM wParam, LPARAM lParam) {
    const HWND window = handle_;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    handle_ = nullptr;
    return DefWindowProcW(window, WM_NCDESTROY, wParam, lParam);
}
