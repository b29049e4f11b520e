#pragma once
// What hashing asks of the system about an open file, one twin per system
// (file_reading_posix.cpp, file_reading_win32.cpp): its size and last-write
// time, the next bytes, and the hint that it is read from start to end.
#include "platform/hash/native_file.h"

#include <cstddef>
#include <cstdint>

// What tells a file that was written while it was read: its size and its
// last-write time in the system's finest unit (nanoseconds on POSIX, 100 ns
// on Windows).
struct FileState {
    std::uint64_t size = 0;
    std::int64_t modified = 0;

    bool operator==(const FileState& other) const { return size == other.size && modified == other.modified; }
    bool operator!=(const FileState& other) const { return !(*this == other); }
};

// The file's state; false with `error` the system's code when it cannot be had.
bool ReadFileState(NativeFile file, FileState& state, int& error);
// Reads up to `size` bytes at the file's position into `bytes`; `got` is 0
// at the end. False with `error` the system's code when the read failed.
bool ReadSome(NativeFile file, unsigned char* bytes, std::size_t size, std::size_t& got, int& error);
// Tells the system the file will be read once from start to end, so it
// reads ahead further; a hint, nothing fails without it.
void AdviseSequential(NativeFile file);
// Tells the system the file's first `length` bytes will be read soon, so it
// may start reading them now, while the file before it is being hashed; a
// hint (none on Windows, whose read-ahead of a sequential scan does this).
void AdviseWillNeed(NativeFile file, std::uint64_t length);
