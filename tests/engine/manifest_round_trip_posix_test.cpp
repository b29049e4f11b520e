// The manifests checked by the tools themselves: real files with hostile
// names, their digests made by sha256sum and xxh128sum, the manifest written
// by the form, and `sha256sum -c` / `xxh128sum -c` run on it in the tree.
#include "tests/support/form_driver.h"
#include "tests/support/hostile_files.h"
#include "tests/support/listing_formats.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    ASSERT_TRUE(file.good()) << path;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The first word the command prints: a digest, from the tool itself.
std::string ToolDigest(const std::string& tool, const std::filesystem::path& content) {
    const std::string command = tool + " < '" + content.string() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char block[256];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, got);
    pclose(pipe);
    return out.substr(0, out.find(' '));
}

int ExitCode(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Tool {
    const char* name;
    std::string FileDigests::*digest;
    const ListingFormat* format;
    // Whether the tool checks a name holding a line feed: xxhsum before
    // 0.8.2 (Debian 12's) reads no escapes, so no line can name such a file
    // for it; its lines are checked byte for byte in manifest_form_test.cpp.
    bool lineFeeds;
};

TEST(ManifestRoundTrip, TheToolsCheckTheManifestOfHostileNames) {
    const Tool tools[] = {
        {"sha256sum", &FileDigests::sha256, kSha256sumFormat, true},
        {"xxh128sum", &FileDigests::xxh128, kXxh128sumFormat, false},
    };
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        if (ExitCode(std::string(tool.name) + " --version > /dev/null 2>&1") != 0)
            GTEST_SKIP() << tool.name << " is not installed";
        const TempTree tree;
        const TempTree scratch;
        std::vector<HostileFile> files = HostileFiles();
        if (!tool.lineFeeds)
            files.erase(std::remove_if(files.begin(), files.end(),
                                       [](const HostileFile& f) { return f.name.find('\n') != std::string::npos; }),
                        files.end());
        // The form is told what a walk would tell it: the top's files, then
        // each directory with its one file.
        std::vector<FileDigests> digests(files.size());
        std::vector<FormStep> steps;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const HostileFile& file = files[i];
            std::filesystem::path path = tree.Dir();
            if (!file.directory.empty()) {
                path /= file.directory;
                std::filesystem::create_directory(path);
            }
            WriteBytes(path / file.name, file.content);
            WriteBytes(scratch.Dir() / "content", file.content);
            digests[i].*tool.digest = ToolDigest(tool.name, scratch.Dir() / "content");
            ASSERT_FALSE((digests[i].*tool.digest).empty());
            if (!file.directory.empty()) steps.push_back({FormStep::kEnter, file.directory});
            steps.push_back({FormStep::kFile, file.name, &digests[i]});
            if (!file.directory.empty()) steps.push_back({FormStep::kLeave, file.directory});
        }
        const std::string manifest = WriteWithForm(*tool.format, steps);
        EXPECT_EQ(static_cast<std::size_t>(std::count(manifest.begin(), manifest.end(), '\n')), files.size());
        const std::filesystem::path manifestPath = scratch.Dir() / "manifest";
        WriteBytes(manifestPath, manifest);

        const std::string check = "cd '" + tree.Dir().string() + "' && " + tool.name + " -c --strict '" +
                                  manifestPath.string() + "' > '" + (scratch.Dir() / "check.out").string() + "' 2>&1";
        EXPECT_EQ(ExitCode(check), 0) << ReadBytes(scratch.Dir() / "check.out");

        // And the check does check: a changed file fails it.
        WriteBytes(tree.Dir() / "back\\slash", "changed");
        EXPECT_NE(ExitCode(check), 0) << ReadBytes(scratch.Dir() / "check.out");
    }
}

}  // namespace
