#pragma once
// Sets a file's or directory's last-write time, for tests of the listing's
// times; one twin per system.
#include "platform/fs/sys_path.h"

#include <cstdint>

// seconds since 1970, UTC (before 1970 too). False when the system refuses.
bool SetModified(const SysPath& path, std::int64_t seconds);
