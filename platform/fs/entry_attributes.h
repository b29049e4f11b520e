#pragma once
// What the system says of a directory entry, and of reading a directory's
// entries, in the values every platform's directory source gives them.

// Attribute bits of an entry, with the values the Windows API gives them
// (Windows reports its own bits as they are; POSIX sets faDirectory or
// faArchive).
enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
};

// What reading a directory's entries returns after its last one; otherwise
// 0 (more may follow) or the system's error code, which is positive.
constexpr int kEntriesEnd = -1;
