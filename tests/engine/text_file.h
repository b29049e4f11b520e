#pragma once
// A test's text in a file of its own, open for reading: the readers take a
// stream, as they do a listing on disk.
#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File TextFile(const std::string& text);
