// POSIX twin of the listing's file: there is no text mode to leave.
#include "platform/fs/output_file.h"

std::FILE* OpenForWriting(const SysPath& path) { return std::fopen(path.c_str(), "wb"); }

void SetBinaryMode(std::FILE*) {}
