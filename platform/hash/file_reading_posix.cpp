// POSIX twin of reading a file to hash it: fstat, read, posix_fadvise.
#include "platform/hash/file_reading.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Fd(NativeFile file) { return static_cast<int>(file); }

}  // namespace

bool ReadFileState(NativeFile file, FileState& state, int& error) {
    struct stat status;
    if (::fstat(Fd(file), &status) != 0) {
        error = errno;
        return false;
    }
    state.size = static_cast<std::uint64_t>(status.st_size);
    // Seconds and nanoseconds go into one count, so that two states compare exactly: 5 s and 20 ns
    // become 5000000020.
    state.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return true;
}

bool ReadSome(NativeFile file, unsigned char* bytes, std::size_t size, std::size_t& got, int& error) {
    // A signal that comes before any byte is read ends the call with EINTR; the read is then made
    // again, not reported as a failure.
    for (;;) {
        const ssize_t count = ::read(Fd(file), bytes, size);
        if (count >= 0) {
            // May be less than size; 0 means the end of the file.
            got = static_cast<std::size_t>(count);
            return true;
        }
        if (errno != EINTR) {
            error = errno;
            return false;
        }
    }
}

// A length of 0 means up to the file's end.
void AdviseSequential(NativeFile file) { (void)::posix_fadvise(Fd(file), 0, 0, POSIX_FADV_SEQUENTIAL); }

void AdviseWillNeed(NativeFile file, std::uint64_t length) {
    (void)::posix_fadvise(Fd(file), 0, static_cast<off_t>(length), POSIX_FADV_WILLNEED);
}
