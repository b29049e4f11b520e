#pragma once
// What a listing run needs of the windows around it. The main window supplies
// the progress window, its two command buttons and the message pump; the
// command line supplies a progress line, its Ctrl-C check and its messages.
#include "platform/fs/sys_path.h"
#include "platform/text/ansi_string.h"

// A directory the walk could not read; the listing shows it empty.
struct UnreadableDirectory {
    AnsiString path;        // as the listing's names spell it, no trailing separator
    int error = 0;          // the system's error code, kFindLoop or kFindTooDeep
    AnsiString loopTarget;  // for kFindLoop: the open directory it leads back to
    // The same two as the system names them, every character whole, for
    // messages that can show them so (a Windows console); empty where the
    // walk does not know them.
    SysString realPath;
    SysString realLoopTarget;
};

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
    // Told of each directory the walk could not read, as it happens. The
    // window program says nothing of them.
    virtual void DirectoryUnreadable(const UnreadableDirectory&) {}
};
