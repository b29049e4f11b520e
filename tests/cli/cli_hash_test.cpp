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
              "{\"type\": \"file\", \"name\": \"a.txt\", \"size\": 6, "
              "\"sha256\": \"5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03\", "
              "\"xxh128\": \"6bba86c7e069f56d5a10b435f1c8e49c\", <stamp>},\n"
              "{\"type\": \"file\", \"name\": \"empty\", \"size\": 0, "
              "\"sha256\": \"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\", "
              "\"xxh128\": \"99aa06d3014798d86001c324468d497f\", <stamp>}\n"
              "],\n\"report\": {\"directories\": 0, \"files\": 2, \"complete\": true}}\n";
    // Each file's stamp is there; what it holds is the reuse tests' to check.
    EXPECT_EQ(StampsMarked(result.out), expected);
}

// The manifests, the same bytes from every build: paths below the listed
// directory with '/', names in UTF-8 whatever the system's own, and a file
// of several reads (the system's SHA-256 fed in pieces).
TEST_F(CliHashEverywhere, ManifestsAreTheSameOnEverySystem) {
    TempTree tree;
    tree.Add("a.txt", "hello\n");
    tree.Add("sub/Отчёт.txt", "Отчёт");
    tree.Add("sub/big.bin", std::string((std::size_t{3} << 20) + 1, 'x'));
    const struct {
        const char* form;
        std::string manifest;
    } cases[] = {
        {"sha256sum",
         "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03  a.txt\n"
         "d7e5697503e2fe5e59e91384af0f8566f4269f6fb21d6d31a66d61196fe4f0ae  sub/big.bin\n"
         "05c669ab0db1eeaf35d711f7244a5f5bb053a64875fa10cc15d87628f7bf432c  sub/Отчёт.txt\n"},
        {"xxh128sum",
         "6bba86c7e069f56d5a10b435f1c8e49c  a.txt\n"
         "d565ebd6db003cb380aa16eeaf6067e5  sub/big.bin\n"
         "f6e52d8215017cc65221857c673bebaf  sub/Отчёт.txt\n"},
    };
    for (const auto& c : cases) {
        for (const char* jobs : {"--jobs=1", "--jobs=3"}) {
            const CliResult result = RunCli({jobs, "--sort", "name", "--format", c.form, Arg(tree.Root())});
            EXPECT_EQ(result.exitCode, 0) << c.form << " " << jobs << ": " << result.err;
            EXPECT_EQ(result.out, c.manifest) << c.form << " " << jobs;
        }
    }
}

}  // namespace
