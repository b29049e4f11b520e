// POSIX twin of a file read by the program.
#include "platform/fs/input_file.h"

#include <cerrno>

InputFile OpenInputFile(const SysPath& path, int& error) {
    InputFile file(std::fopen(path.c_str(), "rb"));
    error = file ? 0 : errno;
    return file;
}
