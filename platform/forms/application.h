#pragma once
// The application object: owns the forms from their creation to the end of
// the process, runs the message loop and shows the errors that reach it.
#include "application_window.h"
#include "component.h"
#include "form.h"
#include "platform/text/ansi_string.h"

#include <exception>
#include <memory>

class TApplication : public TComponent {
public:
    ~TApplication() override;

    // Readies the common controls and COM for the shell's dialogs.
    void Initialize();

    // Makes a form of class Form into reference; the first form made is the
    // main form.
    template <class Form>
    void CreateForm(Form*& reference) {
        auto form = std::make_unique<Form>();
        reference = form.get();
        AddForm(std::move(form)).Load();
    }

    // Shows the main form and dispatches messages until Terminate.
    void Run();
    // Dispatches every message waiting in the queue, then returns.
    void ProcessMessages();
    // Ends the message loop once control returns to it.
    void Terminate();

    // A message box with the error's text, captioned with Title.
    void ShowException(const std::exception& error) noexcept;

    TForm* MainForm() const { return mainForm_; }
    // The application's window (the title and the taskbar button), which
    // owns the main form; null until the first form is made.
    HWND Handle() const { return window_ ? window_->Handle() : nullptr; }
    // Minimises the program: the application's window, and with it every
    // window it owns.
    void Minimize();
    int FormCount() const { return ComponentCount(); }
    TForm* Forms(int index) const;

    // The text of the taskbar button and the task switcher, and the caption
    // of the error boxes. Set before the first form is made.
    AnsiString Title;

private:
    TForm& AddForm(std::unique_ptr<TForm> form);
    // Takes one message from the queue and dispatches it; false when none.
    bool ProcessMessage();
    // Tab, arrows, space and the like within a form.
    bool IsDialogNavigation(MSG& message) const;

    std::unique_ptr<ApplicationWindow> window_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool comInitialized_ = false;
};

extern TApplication* Application;
