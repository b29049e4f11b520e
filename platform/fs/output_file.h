#pragma once
// The listing's own file: opened by its real name, written as bytes.
#include "platform/fs/sys_path.h"

#include <cstdio>

// Opens (creating or truncating) the file at path for binary writing; null
// with errno set when it cannot.
std::FILE* OpenForWriting(const SysPath& path);

// Puts a standard stream into binary mode, so CR LF is written as given.
void SetBinaryMode(std::FILE* stream);
