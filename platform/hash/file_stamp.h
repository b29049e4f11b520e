#pragma once
// What says that a file is still the one whose content was read, without
// reading it again: its identity, size and last-write time to the finest
// step the system keeps. Taken from the open file, so it describes the very
// file whose content is read through it.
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
