#pragma once
// A file the program reads, such as an earlier listing, opened by its real
// name for reading its bytes.
#include "platform/fs/sys_path.h"

#include <cstdio>
#include <memory>

struct InputFileCloser {
    void operator()(std::FILE* stream) const noexcept { std::fclose(stream); }
};
using InputFile = std::unique_ptr<std::FILE, InputFileCloser>;

// Null, with the system's error in `error` (for SystemErrorText), when it
// cannot be opened.
InputFile OpenInputFile(const SysPath& path, int& error);
