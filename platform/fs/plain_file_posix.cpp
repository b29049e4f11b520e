#include "platform/fs/plain_file.h"

PlainFile OpenForReading(const SysPath& path) { return PlainFile(std::fopen(path.c_str(), "rb")); }

PlainFile OpenForWriting(const SysPath& path) { return PlainFile(std::fopen(path.c_str(), "wb")); }

// tmpfile() makes its file with O_TMPFILE where the file system can (no name
// ever), else with a unique name it removes at once.
PlainFile OpenTemporaryFile() { return PlainFile(std::tmpfile()); }
