#pragma once
// The listing's own file: opened by its real name, written as bytes, and put
// in place only when it is finished. Where it can, the listing is written to
// a new file beside the one named and renamed over it at the end, so a run
// that fails (a full disk) leaves the file named as it was. Where it cannot
// (standard output, a device or FIFO, a folder that takes no new file, a
// file that cannot be written) the file named is written directly, as it
// always was; so is a file inside the tree being listed, which the listing
// shows under its own name. A symbolic link named has its target replaced,
// not itself, and a replaced file keeps its permission bits.
#include "platform/fs/sys_path.h"

#include <cstdio>

class OutputFile {
public:
    // Opens the way to write path, listing the tree at listedTree (empty for
    // none); stream() is null, with errno set, when there is none.
    explicit OutputFile(const SysPath& path, const SysPath& listedTree = SysPath());
    // A file not finished by Close(): closed, and a temporary one removed.
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile& operator=(OutputFile&&) = delete;

    std::FILE* stream() const { return stream_; }

    // Closes the file and puts it in place. False, with errno (and the
    // system's error) set, when closing or renaming failed: the temporary
    // file is then removed and the file named left as it was.
    bool Close();
    // Closes the file and removes a temporary one: the listing failed.
    void Discard();

private:
    std::FILE* stream_ = nullptr;
    SysPath target_;     // what the temporary file replaces: the path, or a link's target
    SysPath temporary_;  // empty when the path itself is written
};

// Puts a standard stream into binary mode, so CR LF is written as given.
void SetBinaryMode(std::FILE* stream);

// The twins' part, for OutputFile.
namespace output_file {
// Opens a temporary file beside the file path names (the target, in
// *target) when that is the way, else path itself (*temporary left empty).
std::FILE* Open(const SysPath& path, const SysPath& listedTree, SysPath* target, SysPath* temporary);
// Renames temporary over target; false with the error set when it cannot.
bool Replace(const SysPath& temporary, const SysPath& target);
void Remove(const SysPath& temporary);
}  // namespace output_file
