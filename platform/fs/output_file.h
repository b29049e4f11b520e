#pragma once
// The listing's own file: opened by its real name, written as bytes, and put
// in place only when it is finished. Where it can, the listing is written to
// a new file beside the one named and renamed over it at the end, so a run
// that fails (a full disk) leaves the file named as it was. On Linux that new
// file has no name until the end (O_TMPFILE), so no walk can meet it and a
// process killed midway leaves nothing; elsewhere it has a name of its own,
// and where the listed tree holds its folder (decided by the folders'
// identities, not by how their paths are spelt) the file named is written
// directly instead, so the walk lists it under its own name.
//
// Everything that can be known before the walk is decided when the file is
// opened: a name the folder cannot hold fails at once; where the rename
// would be refused (a sticky folder, the file another user's) or could not
// keep the file's owner and group, the file named is written directly, as
// it always was; so are standard output, devices and FIFOs, a folder that
// takes no new file, and a file with more than one name (hard links), so
// every name sees the new listing. A symbolic link named has its target
// replaced, not itself. A replaced file keeps its owner, group and
// permission bits (on Windows its attributes and its own access list).
//
// The folder is held open from the start: on POSIX a folder moved during the
// run gets the listing (or loses the unfinished one) where it now is; on
// Windows it cannot be moved or removed until the listing is in place.
#include "platform/fs/sys_path.h"

#include <cstdio>
#include <memory>

namespace output_file {
// What a listing written beside its target needs to take the target's
// place, or to leave no trace: the folder's handle, the new file and the
// target's name (output_file_posix.cpp, output_file_win32.cpp). Destroying
// one that was not put in place removes the new file.
struct Replacement;
struct ReplacementCloser {
    void operator()(Replacement* replacement) const noexcept;
};
using ReplacementPtr = std::unique_ptr<Replacement, ReplacementCloser>;

// Opens the way to write path: a new file beside the target with
// *replacement set, or path itself (*replacement left null). Null, with
// errno (and the system's error) set, when there is none.
std::FILE* Open(const SysPath& path, const SysPath& listedTree, ReplacementPtr* replacement);
// Called once the stream is closed: puts the new file in the target's
// place; false with the error set when it cannot (the new file is then
// removed by the replacement's destruction).
bool Replace(Replacement& replacement);
}  // namespace output_file

class OutputFile {
public:
    // Opens the way to write path, listing the tree at listedTree (empty for
    // none); stream() is null, with errno set, when there is none.
    explicit OutputFile(const SysPath& path, const SysPath& listedTree = SysPath());
    // A file not finished by Close(): closed, and a new one removed.
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile& operator=(OutputFile&&) = delete;

    std::FILE* stream() const { return stream_; }

    // Closes the file and puts it in place. False, with errno (and the
    // system's error) set, when closing or renaming failed: the new file is
    // then removed and the file named left as it was.
    bool Close();
    // Closes the file and removes a new one: the listing failed.
    void Discard();

private:
    std::FILE* stream_ = nullptr;
    output_file::ReplacementPtr replacement_;  // null when the path itself is written
};

// Puts a standard stream into binary mode, so CR LF is written as given.
void SetBinaryMode(std::FILE* stream);
