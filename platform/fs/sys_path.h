#pragma once
// Paths by the system's real names: UTF-16 on Windows, bytes on POSIX. The
// file system is only ever reached through these; the 8-bit code page is for
// what the listing shows (listing_names.h).
#include <filesystem>
#include <string>

// A path as the system names it.
using SysPath = std::filesystem::path;
// A name or path in the system's own characters.
using SysString = SysPath::string_type;

// The separator between directories: '\\' on Windows, '/' on POSIX.
extern const char PathDelim;

// The path with PathDelim appended unless it already ends with a separator.
SysPath IncludeTrailingPathDelimiter(const SysPath& path);

// True exactly when the path's attributes can be read and include the
// directory bit.
bool DirectoryExists(const SysPath& path);
// Why path is no directory that can be listed: 0 when it is one, else the
// system's error code (for a file, the system's "not a directory" code).
int DirectoryError(const SysPath& path);
// Whether that code means only that there is no such directory (nothing by
// that name, or no directory), as opposed to one that cannot be reached.
bool MeansNoSuchDirectory(int error);
