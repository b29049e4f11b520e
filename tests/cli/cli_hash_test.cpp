// The same digests from every build: a small tree's files, as sha256sum and
// xxh128sum print them for the same bytes, from the program natively and,
// for the Windows build, under Wine.
#include "cli_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using CliHashEverywhere = CliTest;

TEST_F(CliHashEverywhere, DigestsAreTheStandardToolsOnEverySystem) {
    TempTree tree;
    tree.Add("a.txt", "hello\n");
    tree.Add("empty");
    const std::string label = tree.Label().str();
    std::string root;
    for (const char c : label) {
        if (c == '\\' || c == '"') root += '\\';
        root += c;
    }
    const CliResult result =
        RunCli({"--sort", "name", "--format", "json", "--hash", "sha256", "--hash", "xxh128", Arg(tree.Root())});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::string expected = "{\"directory\": \"";
    expected += root;
    expected += "\", \"contents\": [\n"
              "{\"type\": \"file\", \"name\": \"a.txt\", "
              "\"sha256\": \"5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03\", "
              "\"xxh128\": \"6bba86c7e069f56d5a10b435f1c8e49c\"},\n"
              "{\"type\": \"file\", \"name\": \"empty\", "
              "\"sha256\": \"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\", "
              "\"xxh128\": \"99aa06d3014798d86001c324468d497f\"}\n"
              "],\n\"report\": {\"directories\": 0, \"files\": 2, \"complete\": true}}\n";
    EXPECT_EQ(result.out, expected);
}

}  // namespace
