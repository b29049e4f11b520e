#pragma once
// The listing run: writes the listing of a directory tree into a file, in the
// XML form (form index 0) or the indented text form (form index 1).
#include "exclusion.h"
#include "window_ops.h"
#include "platform/ansi_string.h"
#include "platform/exception.h"

#include <cstdio>

// Set by the progress window's stop button (through the message pump); the
// walk sees it at its next step and unwinds, closing every open directory.
// Reset by each run after the opening lines are written, so after a run it
// tells whether that run was stopped.
extern bool StopRequested;
// While true the walk writes no file lines. Set by each run from its input.
extern bool DirsOnly;

// A listing that could not be written: the output could not be created, or a
// write or the close failed. The message names the path and the reason.
class ListingError : public Exception {
public:
    using Exception::Exception;
};

// One listing run. Does nothing, silently, when directoryText names no existing
// directory or outputPath is empty. Otherwise shows the progress window,
// disables the commands, writes the listing (replacing an existing file) and,
// however the run ends, enables the commands and closes the progress window.
// A directory text without a trailing separator gets one. Throws ListingError
// when the listing cannot be created or completely written.
void CreateList(const AnsiString& directoryText, const AnsiString& outputPath, int formIndex, bool dirsOnly,
                WindowOps& windowOps);

// The same run written to a stream the caller keeps open (standard output);
// the stream is flushed, not closed, and a failed write throws ListingError.
void CreateListOnStream(const AnsiString& directoryText, std::FILE* stream, int formIndex, bool dirsOnly,
                        WindowOps& windowOps);
