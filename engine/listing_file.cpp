#include "listing_file.h"

#include "listing.h"
#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Large enough that a million-entry listing costs few write calls.
constexpr std::size_t kStreamBuffer = 64 * 1024;

[[noreturn]] void Fail(const char* what, const AnsiString& name, int error) {
    throw ListingError(std::string(what) + " \"" + name.str() + "\": " + std::strerror(error));
}

}  // namespace

ListingFile::ListingFile(std::FILE* stream, AnsiString name, bool owned)
    : stream_(stream), name_(std::move(name)), owned_(owned) {}

ListingFile::ListingFile(ListingFile&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)), name_(std::move(other.name_)), owned_(other.owned_) {}

ListingFile ListingFile::Create(const SysPath& path) {
    // Binary, so CR LF reaches the file exactly as the lines spell it.
    std::FILE* stream = OpenForWriting(path);
    if (!stream) Fail("Cannot create the listing file", ListingText(path), errno);
    std::setvbuf(stream, nullptr, _IOFBF, kStreamBuffer);
    return ListingFile(stream, ListingText(path), true);
}

ListingFile ListingFile::Borrow(std::FILE* stream, const AnsiString& name) {
    SetBinaryMode(stream);
    return ListingFile(stream, name, false);
}

ListingFile::~ListingFile() {
    if (stream_ && owned_) std::fclose(stream_);
}

void ListingFile::Finish() {
    std::FILE* stream = std::exchange(stream_, nullptr);
    errno = 0;
    const bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
    const int flushError = errno;
    if (owned_) {
        errno = 0;
        const bool closed = std::fclose(stream) == 0;
        if (flushed && !closed) Fail("Cannot write the listing file", name_, errno != 0 ? errno : EIO);
    }
    if (!flushed) Fail("Cannot write the listing file", name_, flushError != 0 ? flushError : EIO);
}
