// Win32 twin of the standard streams' guard: the C runtime's descriptors
// 0-2, which a program started without standard handles does not have.
#include "standard_streams.h"

#include <fcntl.h>
#include <io.h>

MissingStreams OpenMissingStandardStreams() {
    MissingStreams missing;
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) >= 0) continue;
        if (fd == 1) missing.output = true;
        const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (opened < 0 || opened == fd) continue;
        _dup2(opened, fd);
        _close(opened);
    }
    return missing;
}
