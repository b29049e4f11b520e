/*
 * Builds a uniquely named directory under the system's temporary one, fills it from UTF-8 entries
 * and removes it when its owner is destroyed. One object owns the directory at a time, and an
 * empty dir_ marks one that owns nothing. The free functions read, write and probe files by full
 * path.
 */
#include "temp_tree.h"

#include "platform/text/cp1251.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

TempTree::TempTree() {
    // The counter keeps names apart when two trees of one process get the same clock value.
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ = fs::temp_directory_path() /
           ("tembrel-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    fs::create_directories(dir_);
}

TempTree::~TempTree() {
    // A moved-from tree must not touch the directory that now belongs to another.
    if (dir_.empty()) return;
    std::error_code ignored;
    // Tests may have taken permissions away; give them back so removal works.
    for (auto it = fs::recursive_directory_iterator(dir_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Done before the iterator advances, because advancing is what enters a directory, and
        // that needs its permissions back.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(dir_, ignored);
}

// Cleared explicitly, as a moved-from path need not be empty and the destructor relies on it.
TempTree::TempTree(TempTree&& other) noexcept : dir_(std::move(other.dir_)) { other.dir_.clear(); }

SysPath TempTree::Root() const { return IncludeTrailingPathDelimiter(dir_); }

AnsiString TempTree::Label() const { return ListingText(dir_); }

SysPath TempTree::Path(const std::string& relative) const { return (dir_ / fs::u8path(relative)).make_preferred(); }

AnsiString TempTree::Shown(const std::string& relative) const { return ListingText(Path(relative)); }

void TempTree::Add(const std::string& entry, const std::string& content) const {
    // For a directory entry the content is ignored: "a/b/" creates a and a/b.
    if (!entry.empty() && entry.back() == '/') {
        fs::create_directories(dir_ / fs::u8path(entry.substr(0, entry.size() - 1)));
        return;
    }
    const fs::path file = dir_ / fs::u8path(entry);
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot create " + file.u8string());
}

TempTree MakeTree(std::initializer_list<std::string> entries) {
    TempTree tree;
    for (const std::string& entry : entries) tree.Add(entry);
    return tree;
}

// A file that cannot be opened reads as empty; FileExists tells the two apart.
std::string ReadFile(const SysPath& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const SysPath& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// False for a directory or a missing path, without throwing.
bool FileExists(const SysPath& path) {
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

// Enumeration order is unspecified, so a test asks the file system instead of assuming one.
std::string FirstInEnumerationOrder(const SysPath& dir, const std::string& a, const std::string& b) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().u8string();
        if (name == a || name == b) return name;
    }
    throw std::runtime_error("neither " + a + " nor " + b + " is in " + dir.u8string());
}

std::string W(const char* utf8) { return Cp1251(utf8); }
