#include "tembrel_app.h"

#include "built_programs.h"
#include "tests/support/host_path.h"
#include "wait_until.h"
#include "window_input.h"
#include "window_layout.h"
#include "window_lookup.h"

#include <stdexcept>

namespace {

// Holds a thread of another process still while it lives: suspended, and
// known to be stopped (a suspension takes effect asynchronously; reading the
// thread's registers waits for it).
class HeldThread {
public:
    explicit HeldThread(DWORD threadId)
        : thread_(OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, threadId)) {
        if (!thread_) throw std::runtime_error("cannot open the program's window thread");
        if (SuspendThread(thread_) == static_cast<DWORD>(-1)) {
            CloseHandle(thread_);
            throw std::runtime_error("cannot hold the program's window thread");
        }
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        GetThreadContext(thread_, &context);
    }
    ~HeldThread() {
        ResumeThread(thread_);
        CloseHandle(thread_);
    }
    HeldThread(const HeldThread&) = delete;
    HeldThread& operator=(const HeldThread&) = delete;

private:
    HANDLE thread_;
};

HWND FindByLayout(HWND top, const std::vector<ControlLayout>& controls, const char* name) {
    const ControlLayout& layout = LayoutOf(controls, name);
    HWND control = FindControlAt(top, layout.className, layout.left, layout.top);
    if (!control) throw std::runtime_error(std::string("no ") + name + " where it belongs");
    return control;
}

}  // namespace

TembrelApp::TembrelApp() : process_(TembrelProgram(), {}) {
    const DWORD pid = process_.Id();
    // A program that ended will never show it: no need to wait on.
    if (!WaitUntil(
            [&] {
                main_ = FindTopWindow(pid, kMainCaption);
                return (main_ && IsWindowVisible(main_)) || !process_.Running();
            },
            kStartUpMs) ||
        !main_ || !IsWindowVisible(main_))
        throw std::runtime_error("the main window did not come up");
    // Shown is not yet drawn: wait until start-up has been handled in full.
    process_.WaitUntilIdle(kPatientMs);
    progress_ = FindTopWindow(pid, kProgressCaption);
    if (!progress_) throw std::runtime_error("no progress window after start-up");
}

HWND TembrelApp::Control(const char* name) const { return FindByLayout(main_, kMainWindowControls, name); }

HWND TembrelApp::ProgressControl(const char* name) const {
    return FindByLayout(progress_, kProgressWindowControls, name);
}

HWND TembrelApp::FormButton(const wchar_t* text) const {
    HWND button = FindControlByText(main_, L"Button", text);
    if (!button) throw std::runtime_error("no form button " + AnsiFromWide(text).str());
    return button;
}

void TembrelApp::PrepareRun(const SysPath& directory, const SysPath& output, const ListingFormat* format, bool dirsOnly) {
    SetText(Control("Edit1"), directory.native());
    SetText(Control("Edit2"), output.native());
    HWND form = FormButton(format == kXmlFormat ? L"XML" : L"Текст");
    if (!IsChecked(form)) ClickAndWait(form, kPatientMs);
    HWND box = Control("CheckBox1");
    if (IsChecked(box) != dirsOnly) ClickAndWait(box, kPatientMs);
}

void TembrelApp::RunAndWait() { ClickAndWait(Control("Button3"), 120000); }

HWND TembrelApp::StartHeldRun() {
    // Found first: nothing may ask the held thread anything.
    HWND create = Control("Button3");
    HWND folder = Control("Button1");
    {
        // Both clicks must be in the queue when the create click is taken:
        // the run takes the folder click at its first entry, and a walk as
        // short as the tests' could otherwise begin and end between two
        // posts, whenever the machine sets this thread aside between them.
        const HeldThread held(GetWindowThreadProcessId(main_, nullptr));
        PostClick(create);
        PostClick(folder);
    }
    HWND dialog = WaitForFolderDialog();
    if (!dialog) throw std::runtime_error("the folder dialog did not come up");
    if (IsWindowEnabled(create)) throw std::runtime_error("the folder dialog came up outside the run");
    return dialog;
}

HWND TembrelApp::WaitForFolderDialog() const {
    // The shell gives the dialog a caption of its own; the program's title is
    // a text inside it.
    HWND found = nullptr;
    WaitUntil([&] {
        for (HWND dialog : TopWindows(process_.Id())) {
            if (ClassOf(dialog) != L"#32770" || !IsWindowVisible(dialog)) continue;
            if (FindControlByText(dialog, L"Static", kFolderDialogTitle)) found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

HWND TembrelApp::WaitForSaveDialog() const {
    HWND dialog = nullptr;
    WaitUntil([&] {
        dialog = FindTopWindow(process_.Id(), kSaveDialogTitle, L"#32770");
        return dialog && IsWindowVisible(dialog);
    });
    return dialog;
}

HWND TembrelApp::WaitForErrorBox() const {
    HWND box = nullptr;
    WaitUntil([&] {
        box = FindTopWindow(process_.Id(), kErrorCaption, L"#32770");
        return box && IsWindowVisible(box);
    });
    return box;
}
