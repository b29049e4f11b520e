#pragma once
// The resources of a built executable, read without running it. Works for
// the 32-bit program too, which cannot run here.
#include <windows.h>

#include <string>

class ProgramResources {
public:
    // Throws std::runtime_error when the file cannot be loaded.
    explicit ProgramResources(const std::wstring& path);
    ~ProgramResources();
    ProgramResources(const ProgramResources&) = delete;
    ProgramResources& operator=(const ProgramResources&) = delete;

    // The raw bytes of one resource; empty when there is none.
    std::string Bytes(LPCWSTR type, LPCWSTR name) const;
    // How many resources of a type there are.
    int Count(LPCWSTR type) const;

private:
    HMODULE module_ = nullptr;
};
