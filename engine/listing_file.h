#pragma once
// The listing stream for the length of one run. It either owns a file it
// created or borrows a stream the caller keeps; either way Finish() reports a
// failed write (a full disk) as a ListingError instead of letting it pass.
#include "platform/text/ansi_string.h"
#include "platform/fs/sys_path.h"

#include <cstdio>

class ListingFile {
public:
    // Creates (or truncates) the file at path; throws ListingError naming the
    // path and the system's reason when it cannot.
    static ListingFile Create(const SysPath& path);
    // Writes into a stream that stays open after the run.
    static ListingFile Borrow(std::FILE* stream, const AnsiString& name);

    ListingFile(ListingFile&& other) noexcept;
    ListingFile(const ListingFile&) = delete;
    ListingFile& operator=(const ListingFile&) = delete;
    ListingFile& operator=(ListingFile&&) = delete;
    // Closes an owned file that Finish() did not close (a run left by an exception).
    ~ListingFile();

    std::FILE* stream() const { return stream_; }

    // Flushes, closes an owned file, and throws ListingError if any write failed.
    void Finish();

private:
    ListingFile(std::FILE* stream, AnsiString name, bool owned);

    std::FILE* stream_;
    AnsiString name_;
    bool owned_;
};
