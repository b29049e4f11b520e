#pragma once
// Directory enumeration and file-name helpers. One portable header; the
// enumeration has a Win32 twin (files_win32.cpp) and a POSIX twin
// (files_posix.cpp), the name helpers live in files.cpp.
#include "ansi_string.h"

#include <cstdio>
#include <memory>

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

    AnsiString Name;  // the entry's long name in the 8-bit code page, no path
    int Attr = 0;     // the entry's attribute bits (faDirectory marks a directory)
    // Empty, or the name to put into a path that opens this entry when Name
    // cannot: on Windows a name the ANSI code page cannot hold comes back
    // changed, and only the entry's short name still reaches the entry.
    AnsiString AccessName;

    // The name that opens the entry.
    const AnsiString& PathName() const { return AccessName.IsEmpty() ? Name : AccessName; }
    std::unique_ptr<FindState> FindHandle;
};

// Starts an enumeration of the entries matching pattern ("directory" + "*").
// Returns 0 with rec holding the first entry whose attributes pass the mask
// (faAnyFile lets every entry through), or non-zero when there is none or the
// directory cannot be read; the enumeration is then already released.
int FindFirst(const AnsiString& pattern, int attr, TSearchRec& rec);
// Moves rec to the next entry: 0, or non-zero when there is none.
int FindNext(TSearchRec& rec);
// Releases the enumeration; harmless when none is open.
void FindClose(TSearchRec& rec);

// True exactly when the path's attributes can be read and include faDirectory.
bool DirectoryExists(const AnsiString& path);

// The text from the last '.' to the end when the last '.', '\\' or ':' of the
// name is a '.', else empty (so "a.b.txt" gives ".txt", "README" gives "").
AnsiString ExtractFileExt(const AnsiString& name);

// The path with PathDelim appended unless it already ends with a separator.
AnsiString IncludeTrailingPathDelimiter(const AnsiString& path);

// Appends an enumerated name in the listing's 8-bit code page. Windows names
// already are; POSIX names are bytes, usually UTF-8, and are converted to
// Windows-1251 with '?' for what it cannot hold.
void AppendNameInListingCodePage(std::string& out, const AnsiString& name);

// Puts a standard stream into binary mode, so CR LF is written as given.
void SetBinaryMode(std::FILE* stream);

// True when the entry's attributes pass the search mask: entries with the
// hidden, system, volume-label or directory bit must have that bit asked for.
bool AttrPassesMask(int entryAttr, int mask);
