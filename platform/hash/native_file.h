#pragma once
// A file opened for reading its content, as one type on both systems: the
// system's own handle (a descriptor on POSIX, a HANDLE on Windows) held as
// an integer, so that no system header leaks out of the platform layer.
#include "platform/fs/sys_path.h"

#include <cstdint>
#include <string>

// A descriptor on POSIX, a HANDLE's value on Windows; -1 is none on both.
using NativeFile = std::intptr_t;
constexpr NativeFile NoNativeFile = -1;

// Owns one open file and closes it. Thread ownership: one owner at a time;
// it may be handed to another thread (moved) between reads.
class OwnedFile {
public:
    OwnedFile() = default;
    explicit OwnedFile(NativeFile file) noexcept : file_(file) {}
    ~OwnedFile() { Close(); }
    OwnedFile(OwnedFile&& other) noexcept : file_(other.Release()) {}
    OwnedFile& operator=(OwnedFile&& other) noexcept;
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;

    bool IsOpen() const { return file_ != NoNativeFile; }
    NativeFile Get() const { return file_; }
    NativeFile Release() noexcept;

private:
    void Close() noexcept;  // the system's own close (a twin each)

    NativeFile file_ = NoNativeFile;
};

// Opens a regular file by its path to read its content, sharing it with
// writers (a file being written is found out by its size and time, not
// kept from being written), never following a final symbolic link on POSIX,
// and never opening for reading what is no regular file (POSIX: the name is
// looked at first, without opening it, so a FIFO's writer is not let go nor
// a device acted on). Not open on failure, with `error` the system's code
// (errno, or Windows' own) for SystemErrorText; a path that is no regular
// file fails with the system's "invalid argument", a symbolic link not
// followed (POSIX) with "too many levels of symbolic links".
OwnedFile OpenFileForHashing(const SysPath& path, int& error);
// The same for the file `name` in the open directory `directory` (POSIX: a
// descriptor, the name opened relative to it, so no name on the way can be
// swapped for a link), or, where directory is NoNativeFile (Windows always),
// for the full path `name`. followLink (POSIX): a final symbolic link is
// followed, for a walk asked to follow links.
OwnedFile OpenFileForHashingAt(NativeFile directory, const SysString& name, bool followLink, int& error);

// The regular file at `relative` below the directory `root`, opened to read
// its content: `relative` is the names' bytes joined by '/' (UTF-8 on
// Windows), and holds no empty name, "." or ".." (the caller refuses those).
// POSIX: each directory on the way is opened relative to the one before it
// and the file relative to the last, none of them followed where it is a
// symbolic link unless followLinks, so no name on the way can be swapped for
// a link between being named and opened. Windows: by its full path, as the
// walk's files are. Not open on failure, with `error` the system's code.
OwnedFile OpenFileBelow(const SysPath& root, const std::string& relative, bool followLinks, int& error);

// Why a file could not be opened, by the system's code.
enum class OpenFailure {
    kMissing,     // nothing by that name (or a directory on the way is missing or no directory; or no name the system can hold)
    kLink,        // a symbolic link, not followed
    kNotRegular,  // a directory, FIFO, device, ...
    kOther,       // permissions, I/O, ...: SystemErrorText says
};
OpenFailure ClassifyOpenFailure(int error);
