// Win32 twin of the standard streams' guard: the C runtime's descriptors
// 0-2, which a program started without standard handles does not have.
#include "standard_streams.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

void OpenMissingStandardStreams() {
    FILE* const streams[] = {stdin, stdout, stderr};
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) >= 0) continue;
        const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (opened < 0) continue;
        if (opened != fd) {
            _dup2(opened, fd);
            _close(opened);
        }
        // The stream may have been left without a descriptor of its own.
        if (_fileno(streams[fd]) != fd) std::freopen("NUL", fd == 0 ? "r" : "w", streams[fd]);
    }
}
