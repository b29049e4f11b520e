#include "platform/fs/plain_file.h"

PlainFile OpenForReading(const SysPath& path) { return PlainFile(std::fopen(path.c_str(), "rb")); }

PlainFile OpenForWriting(const SysPath& path) { return PlainFile(std::fopen(path.c_str(), "wb")); }
