/*
 * Opens a directory for reading; O_DIRECTORY makes anything else fail.
 */
#include "test_handles.h"

#include <fcntl.h>

OwnedFile OpenDirectoryHandle(const SysPath& dir) {
    return OwnedFile(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}
