#pragma once
// A file opened by its exact path (bytes on POSIX, UTF-16 on Windows, past
// MAX_PATH there too) for plain reading or writing, closed when the handle
// goes. The listing's own output is output_file.h's, which replaces a file
// only once it is whole.
#include "platform/fs/sys_path.h"

#include <cstdio>
#include <memory>

struct PlainFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using PlainFile = std::unique_ptr<std::FILE, PlainFileCloser>;

// Null where it cannot be opened (LastOsError() says why).
PlainFile OpenForReading(const SysPath& path);
// Made, or emptied, for writing.
PlainFile OpenForWriting(const SysPath& path);
// A new file for writing and reading back, in the system's folder for
// temporary files, that no other program can have made or named before us
// and that goes when it is closed (or the process ends): on POSIX it has no
// name at all; on Windows a new, unique name, made only where nothing has
// it yet and deleted on close. Null where none can be made (LastOsError()
// says why).
PlainFile OpenTemporaryFile();

// A pipe within the process: what is written to writeEnd is read from
// readEnd in the order written, with room for a good part of a megabyte
// between them where the system allows, so a writer and a reader on two
// threads seldom wait on each other. Neither end is inherited by programs
// started later. False where none can be made.
bool OpenPipe(PlainFile& readEnd, PlainFile& writeEnd);

// True where path names the very file that is open (the same file by its
// identity, whatever name or link leads to it); false where it names
// another file or none.
bool NamesOpenFile(const SysPath& path, std::FILE* open);
