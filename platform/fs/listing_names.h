#pragma once
// Names and paths as the listing shows them, and the extension the masks are
// compared with.
#include "platform/fs/sys_path.h"
#include "platform/text/ansi_string.h"
#include "platform/text/name_encoding.h"

#include <string>

// The path as the listing shows it: in the ANSI code page the text the ANSI
// API would give on Windows (best-fit look-alikes included), in UTF-8 every
// character; the bytes themselves on POSIX, made fit as they are written.
AnsiString ListingText(const SysPath& path, NameEncoding names = NameEncoding::kAnsi);

// Appends an enumerated name (or a ListingText) in the listing's encoding.
// Windows names already are in it; POSIX names are bytes, usually UTF-8: for
// the 8-bit listing they are converted to Windows-1251 with '?' for what it
// cannot hold, for the UTF-8 listing each byte that is not valid UTF-8
// becomes U+FFFD.
void AppendListingName(std::string& out, const AnsiString& name, NameEncoding encoding);

// The text from the last '.' to the end when no directory or drive separator
// follows that '.' (so "a.b.txt" gives ".txt", "README" gives ""). On Windows
// '\\' and ':' are separators; on POSIX they are ordinary name characters and
// only '/' is one.
AnsiString ExtractFileExt(const AnsiString& name);
