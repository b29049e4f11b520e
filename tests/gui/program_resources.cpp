/*
 * Maps an executable as data, so that none of its code runs, and reads its resources through the
 * module handle held from constructor to destructor. A constructor that throws leaves no object,
 * so the destructor frees only a handle that loaded.
 */
#include "program_resources.h"

#include "tests/support/host_path.h"

#include <stdexcept>

ProgramResources::ProgramResources(const std::wstring& path)
    : module_(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {
    if (!module_)
        throw std::runtime_error("cannot load " + AnsiFromWide(path).str() + ", error " + std::to_string(GetLastError()));
}

ProgramResources::~ProgramResources() { FreeLibrary(module_); }

std::string ProgramResources::Bytes(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (!found) return std::string();
    HGLOBAL loaded = LoadResource(module_, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return std::string();
    // Copied out, so the bytes outlast the module.
    return std::string(static_cast<const char*>(data), SizeofResource(module_, found));
}

namespace {

BOOL CALLBACK CountOne(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

}  // namespace

int ProgramResources::Count(LPCWSTR type) const {
    int count = 0;
    // With no resource of the type the callback isn't called and the count stays 0.
    EnumResourceNamesW(module_, type, CountOne, reinterpret_cast<LONG_PTR>(&count));
    return count;
}
