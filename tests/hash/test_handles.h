#pragma once
// A handle that every read fails on, for the hashing tests: a directory's,
// opened as each system allows. One twin per system.
#include "platform/fs/sys_path.h"
#include "platform/hash/native_file.h"

OwnedFile OpenDirectoryHandle(const SysPath& dir);
