/*
 * Converts the program and picture paths that the build sets as macros into Windows paths, anew on
 * each call.
 */
#include "built_programs.h"

#include "tests/support/host_path.h"

#include <windows.h>

std::wstring TembrelProgram() { return WindowsPath(TEMBREL_PROGRAM); }

std::wstring TembrelListProgram() { return WindowsPath(TEMBREL_LIST_PROGRAM); }

std::wstring TembrelX86Program() {
    const std::string path = TEMBREL_X86_PROGRAM;
    return path.empty() ? std::wstring() : WindowsPath(path);
}

std::wstring PictureDirectory() {
    const std::wstring directory = WindowsPath(TEMBREL_PICTURE_DIR);
    // The result is ignored because the call also fails when the directory exists already.
    CreateDirectoryW(directory.c_str(), nullptr);
    return directory;
}
