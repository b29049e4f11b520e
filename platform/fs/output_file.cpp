#include "platform/fs/output_file.h"

#include <utility>

OutputFile::OutputFile(const SysPath& path, const SysPath& listedTree) {
    stream_ = output_file::Open(path, listedTree, &target_, &temporary_);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, SysPath())) {}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Close() {
    std::FILE* stream = std::exchange(stream_, nullptr);
    if (!stream) return false;
    const bool closed = std::fclose(stream) == 0;
    if (temporary_.empty()) return closed;
    const SysPath temporary = std::exchange(temporary_, SysPath());
    if (closed && output_file::Replace(temporary, target_)) return true;
    output_file::Remove(temporary);
    return false;
}

void OutputFile::Discard() {
    if (std::FILE* stream = std::exchange(stream_, nullptr)) std::fclose(stream);
    if (!temporary_.empty()) output_file::Remove(std::exchange(temporary_, SysPath()));
}
