#pragma once
// The window program started for one test: its process, its two windows and
// its controls, found by class and place as laid out.
#include "child_process.h"
#include "tests/support/listing_formats.h"
#include "platform/fs/sys_path.h"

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
    void PrepareRun(const SysPath& directory, const SysPath& output, const ListingFormat* format, bool dirsOnly);
    // Clicks the create button and returns when the run has ended.
    void RunAndWait();

    // Starts a run that the folder dialog holds: the create click and the
    // folder button's click are queued together (the program's window thread
    // held while both are posted), so the run's first dispatch of messages
    // (at its first entry) opens the dialog, and the dialog's modal loop
    // keeps the walk waiting, whatever the size of the tree and however the
    // machine shares its time, until the dialog is closed. Returns the
    // dialog; throws when the dialog does not come up inside the run.
    HWND StartHeldRun();

    // The program's dialogs and its error box, once shown; nullptr on
    // time-out.
    HWND WaitForFolderDialog() const;
    HWND WaitForSaveDialog() const;
    HWND WaitForErrorBox() const;

private:
    ChildProcess process_;
    HWND main_ = nullptr;
    HWND progress_ = nullptr;
};
