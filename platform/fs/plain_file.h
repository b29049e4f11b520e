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

// Null where it cannot be opened (errno says why).
PlainFile OpenForReading(const SysPath& path);
// Made, or emptied, for writing.
PlainFile OpenForWriting(const SysPath& path);
