#pragma once
// The listing stream for the length of one run. It either owns a file it
// created or borrows a stream the caller keeps; either way Finish() reports a
// failed write (a full disk) as a ListingError instead of letting it pass.
#include "platform/text/ansi_string.h"
#include "platform/fs/output_file.h"
#include "platform/fs/sys_path.h"
#include "platform/fs/system_error.h"

#include <cstdio>
#include <optional>

class ListingFile {
public:
    // Opens the way to write the file at path (output_file.h: an existing
    // file is replaced only by a finished listing); throws ListingError
    // naming the path and the system's reason when it cannot.
    // listedTree is the directory the run lists.
    static ListingFile Create(const SysPath& path, const SysPath& listedTree);
    // Writes into a stream that stays open after the run.
    static ListingFile Borrow(std::FILE* stream, const AnsiString& name);

    ListingFile(ListingFile&& other) noexcept;
    ListingFile(const ListingFile&) = delete;
    ListingFile& operator=(const ListingFile&) = delete;
    ListingFile& operator=(ListingFile&&) = delete;
    // An owned file that Finish() did not close (a run left by an
    // exception) is discarded: the file named stays as it was.
    ~ListingFile() = default;

    std::FILE* stream() const { return stream_; }

    // Flushes, closes and puts in place an owned file, and throws
    // ListingError if any write failed (an owned file is then discarded).
    // firstWriteError: why an earlier write failed, as it was seen then,
    // which the stream may no longer tell.
    void Finish(const OsError& firstWriteError = {});

private:
    ListingFile(std::FILE* stream, AnsiString name, std::optional<OutputFile> file);

    std::FILE* stream_;
    AnsiString name_;
    std::optional<OutputFile> file_;  // empty for a borrowed stream
};
