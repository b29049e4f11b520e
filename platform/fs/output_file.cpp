/*
 * Pairs the open stream with its pending replacement: Close() ends the stream before renaming,
 * while Discard() and the destructor drop both.
 */
#include "platform/fs/output_file.h"

#include <utility>

OutputFile::OutputFile(const SysPath& path, const SysPath& listedTree) {
    stream_ = output_file::Open(path, listedTree, &replacement_);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)), replacement_(std::move(other.replacement_)) {}

OutputFile::~OutputFile() { Discard(); }

// False as well when no stream is left, as after an earlier Close(), a Discard() or a move.
bool OutputFile::Close() {
    std::FILE* stream = std::exchange(stream_, nullptr);
    if (!stream) return false;
    const bool closed = std::fclose(stream) == 0;
    // Held locally, so it is destroyed on return even when fclose failed and Replace was skipped.
    output_file::ReplacementPtr replacement = std::move(replacement_);
    if (!replacement) return closed;
    // A replacement not put in place removes its file as it goes.
    return closed && output_file::Replace(*replacement);
}

void OutputFile::Discard() {
    if (std::FILE* stream = std::exchange(stream_, nullptr)) std::fclose(stream);
    replacement_.reset();
}
