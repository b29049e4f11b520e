#pragma once
// What went wrong in a run, as a value: its kind, where, and the system's
// error as the system gave it. Every front end and form words it through
// WordProblem, so a problem reads the same wherever it is told.
#include "platform/fs/sys_path.h"
#include "platform/fs/system_error.h"
#include "platform/text/ansi_string.h"
#include "platform/text/name_encoding.h"

#include <string>

enum class ProblemKind {
    kUnreadableDirectory,  // a directory could not be opened or read: the listing shows it empty
    kLoop,                 // a link back to a directory open above it (loopTarget), not followed
    kTooDeep,              // a directory deeper than the walk can go, not listed
    kUnreadableDetails,    // an entry's size or time, or a link's target, could not be read
    kUnreadableContent,    // a file's content could not be read for its digests: it has none
    kChangedWhileRead,     // a file's size or time changed while it was read: it has no digests
    kOutputNotCreated,     // the listing's file could not be made
    kOutputNotWritten,     // a write to the listing, or its close, failed
};

struct Problem {
    ProblemKind kind = ProblemKind::kUnreadableDirectory;
    // Where, as the listing's names spell it, without a separator at its end.
    AnsiString path;
    // For kLoop: the open directory the link leads back to.
    AnsiString loopTarget;
    // The same two as the system names them, every character whole, for
    // messages that can show them so (a Windows console); empty where the
    // walk does not know them.
    SysString realPath;
    SysString realLoopTarget;
    // The system's error. The walk's problems carry its code as the system
    // gives it (systemCode); the output's carry both the C library's
    // (errnoValue) and the system's. None for kLoop, kTooDeep and
    // kChangedWhileRead.
    OsError error;
};

// The parts a problem is worded from, each in the text the words are to be
// in: the paths as they are to be shown, and the reason ProblemReason gives.
struct ProblemWords {
    std::string path;
    std::string loopTarget;
    std::string reason;
};

enum class ProblemPhrasing {
    kSentence,  // the whole message: cannot read "PATH": REASON
    kReason,    // why alone, for a line that names the path itself
};

// The English words of a problem.
std::string WordProblem(ProblemKind kind, const ProblemWords& words, ProblemPhrasing phrasing);

// The system's description of the problem's error in the encoding given:
// for the output the C library's, for the walk the system's own. Empty for
// the kinds that carry no error.
std::string ProblemReason(const Problem& problem, NameEncoding encoding);
