#pragma once
// What a listing run needs of the windows around it. The main window supplies
// the progress window, its two command buttons and the message pump; the
// command line supplies a progress line, its Ctrl-C check and its messages.
#include "problem.h"
#include "platform/text/ansi_string.h"

class WindowOps {
public:
    virtual ~WindowOps() = default;
    // Shows the progress window without waiting for it.
    virtual void ShowProgress() = 0;
    // Enables or disables the create and exit commands.
    virtual void SetCommandsEnabled(bool enabled) = 0;
    virtual void CloseProgress() = 0;
    // Dispatches pending window messages once; called after every entry.
    // directory is the one being listed (ending with a separator).
    virtual void PumpMessages(const AnsiString& directory) = 0;
    // Told of each thing the walk could not read, as it happens: a directory
    // (the listing shows it empty), a loop, an entry's details. The window
    // program says nothing of them.
    virtual void ProblemFound(const Problem&) {}
    // Called at least ten times a second while the listing waits for files'
    // content to be read for their digests (no entry is listed meanwhile);
    // directory as for PumpMessages.
    virtual void WaitingForContent(const AnsiString&) {}
};
