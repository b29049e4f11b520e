#include "listing_file.h"

#include "listing.h"
#include "platform/fs/listing_names.h"
#include "platform/fs/system_error.h"
#include "platform/fs/output_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Large enough that a million-entry listing costs few write calls.
constexpr std::size_t kStreamBuffer = 64 * 1024;

// What the C library reports for a write that failed without saying why.
OsError UnknownWriteError() { return {EIO, EIO}; }

}  // namespace

ListingError::ListingError(Failed failed, AnsiString path, OsError error)
    : Exception(std::string(failed == Failed::kCreate ? "Cannot create" : "Cannot write") + " the listing file \"" +
                path.str() + "\": " + std::strerror(error.errnoValue)),
      failed_(failed),
      path_(std::move(path)),
      error_(error) {}

ListingFile::ListingFile(std::FILE* stream, AnsiString name, bool owned)
    : stream_(stream), name_(std::move(name)), owned_(owned) {}

ListingFile::ListingFile(ListingFile&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)), name_(std::move(other.name_)), owned_(other.owned_) {}

ListingFile ListingFile::Create(const SysPath& path) {
    // Binary, so CR LF reaches the file exactly as the lines spell it.
    std::FILE* stream = OpenForWriting(path);
    if (!stream) throw ListingError(ListingError::Failed::kCreate, ListingText(path), LastOsError());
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
    const OsError flushError = errno != 0 ? LastOsError() : UnknownWriteError();
    if (owned_) {
        errno = 0;
        const bool closed = std::fclose(stream) == 0;
        if (flushed && !closed)
            throw ListingError(ListingError::Failed::kWrite, name_, errno != 0 ? LastOsError() : UnknownWriteError());
    }
    if (!flushed) throw ListingError(ListingError::Failed::kWrite, name_, flushError);
}
