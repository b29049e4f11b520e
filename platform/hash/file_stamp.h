#pragma once
// What says that a file is still the one whose content was read, without
// reading it again: its identity, size and last-write time to the finest
// step the system keeps. Taken from the open file, so it describes the very
// file whose content is read through it.
#include "platform/fs/sys_path.h"
#include "platform/hash/native_file.h"

#include <cstdint>

struct FileStamp {
    std::uint64_t size = 0;
    // Nanoseconds since 1970, UTC (Windows keeps steps of 100 ns).
    std::int64_t modifiedNs = 0;
    // POSIX: the device and the inode; Windows: the volume's serial number
    // and the file index.
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
};

// The stamp of an open file; false when the system cannot tell it.
bool StampOfOpenFile(NativeFile file, FileStamp& stamp);

// A file's own stamp where a walk's read of its directory gave `stamp`:
// what decides whether its content may be taken as the one read before.
// On Windows a folder's entry for a file is brought up to date only by
// writes through that very name, so a file with a second hard link,
// written through the other, keeps its old size and time there: the file
// at `path` (its real name in the walk's path of its folder) is opened for
// its attributes alone, sharing everything (a file no one may read still
// tells them), a reparse point followed only with followLink, and stamp
// becomes what its handle tells. On POSIX the walk's fstatat of the entry
// is the file's own: stamp stays, path unused. False where it cannot be
// told (the file must then be read).
bool OwnStampOfListedFile(const SysString& path, bool followLink, FileStamp& stamp);
