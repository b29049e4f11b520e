/*
 * Runs the program's messages on one thread and owns what they are for: the forms, and the window
 * that owns the main form's. Initialize comes first, then the forms are made, then Run. Run and
 * ProcessMessages both take messages through ProcessMessage, so dialog keys and quitting work
 * alike in either.
 */
#include "application.h"

#include "platform/text/exception.h"
#include "platform/text/wide_text.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

namespace {

TApplication theApplication;

}  // namespace

TApplication* Application = &theApplication;

TApplication::~TApplication() {
    // Not left to the base destructor, which runs only after window_ and the other members are
    // gone.
    DestroyComponents();
    window_.reset();  // after the forms it owns
    if (comInitialized_) CoUninitialize();
}

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_ANIMATE_CLASS};
    InitCommonControlsEx(&controls);
    // S_FALSE, COM already initialised on this thread, counts as success and also needs its
    // CoUninitialize; a failure must not be balanced by one.
    comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

TForm& TApplication::AddForm(std::unique_ptr<TForm> form) {
    // The first form is the main one; the application's window that owns it
    // must be there before it.
    if (!window_) window_ = std::make_unique<ApplicationWindow>(WideFromAnsi(Title));
    TForm& added = static_cast<TForm&>(Adopt(std::move(form)));
    // Set before CreateForm calls Load, which compares the form with MainForm to choose its
    // window's owner.
    if (mainForm_ == nullptr) mainForm_ = &added;
    return added;
}

TForm* TApplication::Forms(int index) const { return static_cast<TForm*>(Components(index)); }

void TApplication::Run() {
    if (mainForm_ == nullptr) return;
    mainForm_->Show();
    while (!terminated_) {
        if (!ProcessMessage()) WaitMessage();
    }
}

void TApplication::Minimize() {
    if (window_) window_->Minimize();
}

void TApplication::ProcessMessages() {
    while (ProcessMessage()) {
    }
}

void TApplication::Terminate() { PostQuitMessage(0); }

bool TApplication::ProcessMessage() {
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    if (message.message == WM_QUIT) {
        // The flag outlasts the message: if ProcessMessages takes WM_QUIT inside a handler, Run
        // still ends once that handler returns.
        terminated_ = true;
    } else if (!IsDialogNavigation(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

bool TApplication::IsDialogNavigation(MSG& message) const {
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    for (int i = 0; i < FormCount(); ++i) {
        // The message usually names a control, hence the search by root window. True means
        // IsDialogMessageW has already dispatched it, so the caller must not do so again.
        if (Forms(i)->Handle() == root) return IsDialogMessageW(root, &message) != 0;
    }
    return false;
}

void TApplication::ShowException(const std::exception& error) noexcept {
    try {
        const auto* own = dynamic_cast<const Exception*>(&error);
        const std::wstring text =
            own != nullptr && !own->WideMessage().empty() ? own->WideMessage() : WideFromAnsi(error.what());
        const std::wstring caption = WideFromAnsi(Title);
        HWND owner = GetActiveWindow();
        // With no active window to own the box, MB_TASKMODAL disables the thread's top-level
        // windows instead.
        MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | (owner != nullptr ? 0 : MB_TASKMODAL));
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}
