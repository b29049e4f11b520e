/*
 * Opens or borrows the stream a run writes its listing to, and turns a failure to create, write or
 * close it into a ListingError. Create keeps the OutputFile behind the stream while Borrow keeps
 * none, and Finish goes by that to choose between closing and only flushing. Writes go through
 * stream() in between, so their errors surface only in Finish, which must come last and once.
 */
#include "listing_file.h"

#include "listing.h"
#include "platform/fs/listing_names.h"
#include "platform/fs/system_error.h"
#include "platform/fs/output_file.h"

#include <cerrno>
#include <utility>

namespace {

// Large enough that a million-entry listing costs few write calls.
constexpr std::size_t kStreamBuffer = 64 * 1024;

Problem OutputProblem(ListingError::Failed failed, AnsiString path, OsError error) {
    Problem problem;
    problem.kind =
        failed == ListingError::Failed::kCreate ? ProblemKind::kOutputNotCreated : ProblemKind::kOutputNotWritten;
    problem.path = std::move(path);
    problem.error = error;
    return problem;
}

}  // namespace

ListingError::ListingError(Failed failed, AnsiString path, OsError error)
    : ListingError(OutputProblem(failed, std::move(path), error)) {}

// The base class is initialised first, so the message is worded from problem before it is moved
// into problem_.
ListingError::ListingError(Problem problem)
    : Exception(WordProblem(problem.kind, {problem.path.str(), {}, ProblemReason(problem, NameEncoding::kAnsi)},
                            ProblemPhrasing::kSentence)),
      problem_(std::move(problem)) {}

// Reverses OutputProblem's mapping; a Problem of any other kind also reads as kWrite.
ListingError::Failed ListingError::failed() const {
    return problem_.kind == ProblemKind::kOutputNotCreated ? Failed::kCreate : Failed::kWrite;
}

ListingFile::ListingFile(std::FILE* stream, AnsiString name, std::optional<OutputFile> file)
    : stream_(stream), name_(std::move(name)), file_(std::move(file)) {}

ListingFile::ListingFile(ListingFile&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)), name_(std::move(other.name_)), file_(std::move(other.file_)) {
    // A moved-from optional still holds a value, so it is emptied here.
    other.file_.reset();
}

ListingFile ListingFile::Create(const SysPath& path, const SysPath& listedTree) {
    OutputFile file(path, listedTree);
    std::FILE* stream = file.stream();
    if (!stream) {
        // Windows says only "access denied" of a directory by the name.
        const OsError error = DirectoryExists(path) ? IsADirectoryError() : LastOsError();
        throw ListingError(ListingError::Failed::kCreate, ListingText(path), error);
    }
    // Must come before the first write: setvbuf is only valid on a stream not yet used.
    std::setvbuf(stream, nullptr, _IOFBF, kStreamBuffer);
    return ListingFile(stream, ListingText(path), std::move(file));
}

ListingFile ListingFile::Borrow(std::FILE* stream, const AnsiString& name) {
    SetBinaryMode(stream);
    return ListingFile(stream, name, std::nullopt);
}

void ListingFile::Finish(const OsError& firstWriteError) {
    // From here stream() gives null, even if this throws.
    std::FILE* stream = std::exchange(stream_, nullptr);
    // Successful calls don't clear errno, so an older value would pass for this flush's reason.
    errno = 0;
    // ferror catches an earlier failed write even when the flush itself returns 0.
    const bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
    // A flush that was refused says why. One that had nothing left to write
    // (the C library dropped what it could not write) leaves errno
    // untouched: then the first refusal says why.
    const OsError flushError = errno != 0                      ? LastOsError()
                               : firstWriteError.errnoValue != 0 ? firstWriteError
                                                                 : UnknownWriteError();
    if (file_) {
        if (!flushed) {
            file_->Discard();
            throw ListingError(ListingError::Failed::kWrite, name_, flushError);
        }
        errno = 0;
        if (!file_->Close())
            throw ListingError(ListingError::Failed::kWrite, name_, errno != 0 ? LastOsError() : UnknownWriteError());
        return;
    }
    if (!flushed) throw ListingError(ListingError::Failed::kWrite, name_, flushError);
}
