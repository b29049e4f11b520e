#include "platform/fs/extended_path_win32.h"
#include "platform/fs/plain_file.h"

#include <cstdio>

PlainFile OpenForReading(const SysPath& path) { return PlainFile(_wfopen(ExtendedPath(path.native()).c_str(), L"rb")); }

PlainFile OpenForWriting(const SysPath& path) { return PlainFile(_wfopen(ExtendedPath(path.native()).c_str(), L"wb")); }
