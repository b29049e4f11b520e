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
