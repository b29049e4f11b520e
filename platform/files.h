#pragma once
// Directory enumeration and file-name helpers. One portable header; the
// enumeration has a Win32 twin (files_win32.cpp) and a POSIX twin
// (files_posix.cpp), the name helpers live in files.cpp.
//
// The file system is always reached by the system's real names: a SysPath
// holds them (UTF-16 on Windows, bytes on POSIX), and a subdirectory is opened
// from its parent's enumeration by the name the system gave, never by the
// 8-bit name the listing shows. The 8-bit code page is only for what is
// written into the listing and for the mask test.
#include "ansi_string.h"

#include <cstdio>
#include <filesystem>
#include <memory>

// A path as the system names it.
using SysPath = std::filesystem::path;

// Attribute bits of an entry, with the values the Windows API gives them.
enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
};

// What FindFirst and FindNext return besides 0 (an entry was read) and the
// system's own error code (errno, or the Windows error), which is positive.
enum : int {
    kFindNoMore = -1,  // no (further) entry passes the mask
    kFindLoop = -2,    // the directory is one already open higher up in the walk
    kFindTooDeep = -3, // the directory lies deeper than MaxDirectoryDepth()
};

// The encoding names are given in: the 8-bit code page (on Windows the ANSI
// code page, as the ANSI API gives them; POSIX names are bytes and are made
// Windows-1251 only as they are written), or UTF-8, which holds every name
// whole.
enum class NameEncoding { kAnsi, kUtf8 };

// The separator between directories: '\\' on Windows, '/' on POSIX.
extern const char PathDelim;

struct FindState;  // the open enumeration, defined by each platform twin

// One directory search: the current entry and the open enumeration behind it.
// The record owns its enumeration, so a record that goes out of scope releases
// it even if nobody called FindClose.
struct TSearchRec {
    TSearchRec();
    ~TSearchRec();  // defined by the twin that knows FindState
    TSearchRec(const TSearchRec&) = delete;
    TSearchRec& operator=(const TSearchRec&) = delete;

    AnsiString Name;  // the entry's long name in the walk's NameEncoding, no path
    int Attr = 0;     // the entry's attribute bits (faDirectory marks a directory)
    // After FindFirst returned kFindLoop: how many directories down from the
    // walk's root the directory lies that this one leads back to (0: the root).
    int LoopDepth = 0;

    // True for the "." and ".." entries, decided on the system's own name (a
    // look-alike such as two fullwidth dots is an ordinary directory).
    bool IsDotOrDotDot() const;

    std::unique_ptr<FindState> FindHandle;
};

// Starts an enumeration of the directory at path, the root of a walk.
// Returns 0 with rec holding the first entry whose attributes pass the mask
// (faAnyFile lets every entry through), kFindNoMore when none does, or the
// system's error code when the directory cannot be read; the enumeration is
// released unless 0 is returned.
// Names come in the given encoding, here and in every enumeration opened
// from this one. With readAheadWorkers threads, the subdirectories the walk
// will enter next are opened and read ahead of it; the entries handed out,
// and their order, are the same as without (a directory that changes in
// between is seen as it was read).
int FindFirst(const SysPath& path, int attr, TSearchRec& rec, NameEncoding names = NameEncoding::kAnsi,
              int readAheadWorkers = 0);
// The same for the directory that parent's current entry names. parent must
// stay open while rec is. Returns kFindLoop, with rec.LoopDepth set, when that
// directory is the parent itself or one of its ancestors in the walk (a link
// back up the tree): it is not opened, so a loop is listed, not followed.
int FindFirst(TSearchRec& parent, int attr, TSearchRec& rec);
// Moves rec to the next entry: 0, kFindNoMore, or the system's error code.
int FindNext(TSearchRec& rec);
// Releases the enumeration; harmless when none is open.
void FindClose(TSearchRec& rec);

// How many directories deep a recursive walk may go before its recursion
// could run out of stack: far deeper than any path the system can name on
// Windows; on POSIX, where depth has no limit, as deep as the stack allows.
int MaxDirectoryDepth();

// True exactly when the path's attributes can be read and include faDirectory.
bool DirectoryExists(const SysPath& path);

// The system's description of one of its error codes, one line, in the
// user's language (on POSIX, the C library's).
std::string SystemErrorText(int error);

// A failed call's error, both as the C library gives it (errno) and as the
// system does (on Windows its own code, _doserrno; on POSIX errno again).
struct OsError {
    int errnoValue = 0;
    int systemCode = 0;
};
// The error of the C library call that just failed.
OsError LastOsError();

// The path as the listing shows it: in the ANSI code page the text the ANSI
// API would give on Windows (best-fit look-alikes included), in UTF-8 every
// character; the bytes themselves on POSIX, made fit as they are written.
AnsiString ListingText(const SysPath& path, NameEncoding names = NameEncoding::kAnsi);

// Opens (creating or truncating) the file at path for binary writing; null
// with errno set when it cannot.
std::FILE* OpenForWriting(const SysPath& path);

// The text from the last '.' to the end when no directory or drive separator
// follows that '.' (so "a.b.txt" gives ".txt", "README" gives ""). On Windows
// '\\' and ':' are separators; on POSIX they are ordinary name characters and
// only '/' is one.
AnsiString ExtractFileExt(const AnsiString& name);

// The path with PathDelim appended unless it already ends with a separator.
SysPath IncludeTrailingPathDelimiter(const SysPath& path);

// Appends an enumerated name (or a ListingText) in the listing's encoding.
// Windows names already are in it; POSIX names are bytes, usually UTF-8: for
// the 8-bit listing they are converted to Windows-1251 with '?' for what it
// cannot hold, for the UTF-8 listing each byte that is not valid UTF-8
// becomes U+FFFD.
void AppendListingName(std::string& out, const AnsiString& name, NameEncoding encoding);

// Puts a standard stream into binary mode, so CR LF is written as given.
void SetBinaryMode(std::FILE* stream);

// True when the entry's attributes pass the search mask: entries with the
// hidden, system, volume-label or directory bit must have that bit asked for.
bool AttrPassesMask(int entryAttr, int mask);
