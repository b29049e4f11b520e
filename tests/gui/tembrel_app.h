#pragma once
// The window program started for one test: its process, its two windows and
// its controls, found by class and place as laid out.
#include "child_process.h"

#include <windows.h>

#include <string>

class TembrelApp {
public:
    // Starts the program and waits until its main window is shown and the
    // program waits for input. Throws when it does not come up.
    TembrelApp();

    ChildProcess& Process() { return process_; }
    HWND Main() const { return main_; }
    HWND Progress() const { return progress_; }

    // A control of the main or the progress window, by its layout name.
    HWND Control(const char* name) const;
    HWND ProgressControl(const char* name) const;
    // One of the form choice's two buttons, "XML" or "Текст".
    HWND FormButton(const wchar_t* text) const;

    // Fills in a run as a person would: the two paths, the form (0 XML,
    // 1 text) and the directories-only box.
    void PrepareRun(const std::string& directory, const std::string& output, int formIndex, bool dirsOnly);
    // Clicks the create button and returns when the run has ended.
    void RunAndWait();

    // The error box the program shows, once it is up; nullptr on time-out.
    HWND WaitForErrorBox() const;

private:
    ChildProcess process_;
    HWND main_ = nullptr;
    HWND progress_ = nullptr;
};
