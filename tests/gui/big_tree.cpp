#include "big_tree.h"

#include "host_path.h"

#include <windows.h>

#include <stdexcept>

namespace {

constexpr int kDirectories = 200;
constexpr int kFilesPerDirectory = 1000;

void Create(const std::wstring& file) {
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + AnsiFromWide(file));
    CloseHandle(handle);
}

}  // namespace

std::string BigTreeRoot() {
    const std::wstring base = WindowsPath(TEMBREL_BIG_TREE_DIR);
    const std::wstring root = base + L"\\tree\\";
    // Written last, so a tree whose making was cut short is made again.
    const std::wstring complete = base + L"\\complete";
    if (GetFileAttributesW(complete.c_str()) == INVALID_FILE_ATTRIBUTES) {
        CreateDirectoryW(base.c_str(), nullptr);
        CreateDirectoryW(root.c_str(), nullptr);
        // Straight through the Windows API: several times quicker under Wine
        // than the portable helpers.
        for (int d = 0; d < kDirectories; ++d) {
            const std::wstring directory = root + L"d" + std::to_wstring(d) + L"\\";
            CreateDirectoryW(directory.c_str(), nullptr);
            for (int f = 0; f < kFilesPerDirectory; ++f) Create(directory + L"file" + std::to_wstring(f) + L".txt");
        }
        Create(complete);
    }
    return AnsiFromWide(root);
}
