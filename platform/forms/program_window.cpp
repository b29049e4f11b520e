/*
 * Ties a window to its C++ object through the window's user data. CreateProgramWindow passes the
 * object along, WindowProc stores it at WM_NCCREATE and looks it up for later messages, and LetGo
 * cuts the tie on both sides. The class has to be registered before a window of it is created.
 */
#include "program_window.h"

#include "message_guard.h"

bool ProgramWindow::RegisterWindowClass(const std::wstring& className, HCURSOR cursor, HBRUSH background) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    // GetClassInfoExW needs the size filled in beforehand.
    windowClass.cbSize = sizeof windowClass;
    // A repeated call succeeds but changes nothing: the cursor and background of the first
    // registration stay.
    if (GetClassInfoExW(instance, className.c_str(), &windowClass)) return true;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = className.c_str();
    return RegisterClassExW(&windowClass) != 0;
}

bool ProgramWindow::CreateProgramWindow(const std::wstring& className, const std::wstring& caption, DWORD style,
                                        int x, int y, int width, int height, HWND owner) {
    // The window procedure stores the handle at WM_NCCREATE; the result says
    // whether the window came to be at all.
    const HWND created = CreateWindowExW(0, className.c_str(), caption.c_str(), style, x, y, width, height, owner,
                                         nullptr, GetModuleHandleW(nullptr), this);
    return created != nullptr && handle_ == created;
}

HWND ProgramWindow::LetGo() {
    const HWND window = handle_;
    if (window != nullptr) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        handle_ = nullptr;
    }
    return window;
}

LRESULT CALLBACK ProgramWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created = static_cast<ProgramWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<ProgramWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Covers messages sent ahead of WM_NCCREATE, such as WM_GETMINMAXINFO, and those arriving
    // after LetGo.
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // Handled here, so HandleMessage never sees this message.
    if (message == WM_NCDESTROY) return self->OnNcDestroy(wParam, lParam);
    return GuardMessage([&] { return self->HandleMessage(message, wParam, lParam); });
}

// The window's last message: the object lets go of it, so nothing later can
// reach the object through a handle that is gone.
LRESULT ProgramWindow::OnNcDestroy(WPARAM wParam, LPARAM lParam) {
    // LetGo runs first as the argument and returns the handle, which is still valid for this call.
    return DefWindowProcW(LetGo(), WM_NCDESTROY, wParam, lParam);
}
