#pragma once
// The listing run: writes the listing of a directory tree into a file, in one
// of the forms of the table (listing_formats.h).
#include "exclusion.h"
#include "listing_formats.h"
#include "problem.h"
#include "window_ops.h"
#include "platform/text/ansi_string.h"
#include "platform/text/exception.h"
#include "walk/find.h"
#include "platform/fs/system_error.h"
#include "platform/text/name_encoding.h"

#include <atomic>
#include <cstdio>

// Set by the progress window's stop button (through the message pump); the
// walk sees it at its next step and unwinds, closing every open directory.
// Reset by each run after the opening lines are written, so after a run it
// tells whether that run was stopped.
extern bool StopRequested;
// Raised with StopRequested by a front end's stop signal, from wherever the
// signal is caught (a handler, another thread): a file's content being read
// for its digests is given up at its next read, without waiting for the walk's
// next step. Reset with StopRequested by each run.
extern std::atomic<bool> ContentStopRequested;
// While true the walk writes no file lines. Set by each run from its input.
extern bool DirsOnly;

// A listing that could not be written: the output could not be created, or a
// write or the close failed. It carries the problem (ProblemKind
// kOutputNotCreated or kOutputNotWritten: the path and the system's error),
// so each front end can word it in its user's language; the message is the
// English one, with the C library's reason.
class ListingError : public Exception {
public:
    enum class Failed { kCreate, kWrite };
    ListingError(Failed failed, AnsiString path, OsError error);

    Failed failed() const;
    const Problem& problem() const { return problem_; }
    const AnsiString& path() const { return problem_.path; }
    const OsError& error() const { return problem_.error; }

private:
    explicit ListingError(Problem problem);
    Problem problem_;
};

// How a run ended, for a caller that wants to tell its user.
enum class ListingOutcome {
    kRefused,     // the directory is not an existing one, or there is no output: nothing was done
    kDone,        // the whole tree is listed
    kStopped,     // the stop came: the listing is complete in structure and holds what was read
    kIncomplete,  // written to the end, but some directories could not be read (each was
                  // reported to WindowOps::ProblemFound) and stand empty
};

// One listing run in the given form (a row of listing_formats.h). Does
// nothing, silently, when directory names no existing directory or
// outputPath is empty. Otherwise shows the progress window, disables the
// commands, writes the listing (replacing an existing file) and, however the
// run ends, enables the commands and closes the progress window. A null form
// (a choice that names none) writes nothing and touches no file, the windows
// shown and put back all the same. Both paths are the system's real names; a
// directory without a trailing separator gets one. The listing is
// Windows-1251, as the window program writes it, unless UTF-8 is asked for
// or the form is always UTF-8 (ListingEncoding). The walk goes as
// walkOptions say (the defaults are the window program's walk); with
// read-ahead workers the listing is the same as without. Their statistics,
// when given, are filled in as the walk goes. Throws ListingError when the
// listing cannot be created or completely written.
ListingOutcome CreateList(const SysPath& directory, const SysPath& outputPath, const ListingFormat* form, bool dirsOnly,
                          WindowOps& windowOps, NameEncoding encoding = NameEncoding::kAnsi,
                          const WalkOptions& walkOptions = {});

// The same run written to a stream the caller keeps open (standard output);
// the stream is flushed, not closed, and a failed write throws ListingError.
ListingOutcome CreateListOnStream(const SysPath& directory, std::FILE* stream, const ListingFormat* form, bool dirsOnly,
                                  WindowOps& windowOps, NameEncoding encoding = NameEncoding::kAnsi,
                                  const WalkOptions& walkOptions = {});
