#pragma once
// Small real directory trees for tests, made in a fresh temporary directory
// and removed afterwards.
//
//   TempTree tree = MakeTree({"a/", "a/b.txt", "c.BAK"});
//   CreateList(tree.Root(), tree.Path("out.txt"), 1, false, ops);
//
// Entries ending in '/' are directories, others are empty files; parents are
// created as needed. Entry paths are UTF-8 and always use '/'; on disk they
// get their real names (UTF-16 on Windows, the UTF-8 bytes on POSIX).
#include "platform/text/ansi_string.h"
#include "platform/fs/listing_names.h"

#include <filesystem>
#include <initializer_list>
#include <string>

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(TempTree&&) noexcept;
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The tree's directory, ending with the platform's separator.
    SysPath Root() const;
    // The tree's directory as the listing spells it, without the trailing
    // separator (the listing's root label).
    AnsiString Label() const;
    // A path inside the tree, '/' in relative turned into the platform's separator.
    SysPath Path(const std::string& relative) const;
    // The same path as the listing spells it (what the walk's pump is given).
    AnsiString Shown(const std::string& relative) const;
    const std::filesystem::path& Dir() const { return dir_; }

    void Add(const std::string& entry, const std::string& content = std::string()) const;

private:
    std::filesystem::path dir_;
};

TempTree MakeTree(std::initializer_list<std::string> entries);

// The whole content of a file, as bytes.
std::string ReadFile(const SysPath& path);
void WriteFile(const SysPath& path, const std::string& bytes);
bool FileExists(const SysPath& path);

// Which of the two names the file system enumerates first in dir.
std::string FirstInEnumerationOrder(const SysPath& dir, const std::string& a, const std::string& b);

// Windows-1251 bytes of a UTF-8 literal, so expected listings stay readable.
std::string W(const char* utf8);
