// POSIX twin of the standard streams' guard: descriptors 0-2.
#include "standard_streams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

MissingStreams OpenMissingStandardStreams() {
    MissingStreams missing;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) missing.output = true;
        // The lowest free descriptor is this one: open gives it.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) close(opened);
    }
    return missing;
}
