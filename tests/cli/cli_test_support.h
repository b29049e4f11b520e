#pragma once
// Runs the real tembrel-list program and, for comparison, the listing engine
// itself on the same trees.
#include "tests/support/listing_formats.h"
#include "tests/support/default_masks.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct CliResult {
    int exitCode;
    std::string out;  // standard output, unless it was sent elsewhere
    std::string err;  // standard error, line ends as "\n"
};

class CliTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs tembrel-list with args (UTF-8 on Windows, bytes on POSIX); its
    // standard output goes to stdoutPath when one is given, else it is
    // captured.
    CliResult RunCli(const std::vector<std::string>& args, const SysPath& stdoutPath = SysPath());

    // What the engine itself writes for directory with these inputs and masks.
    std::string EngineListing(const SysPath& directory, const ListingFormat* form, bool dirsOnly,
                              const std::vector<std::string>& masks);

    // Where the tests keep their outputs, outside the listed trees.
    TempTree scratch;
};

// The text of a stderr that holds exactly one line, without its line end;
// otherwise a description of what it holds instead, so a failure shows it.
std::string OnlyLine(const std::string& err);

// The data lines of an HTML listing, without the one that says when it was
// made; a description of what is wrong instead when there are none.
std::string PageData(const std::string& page);

// A JSON listing with each file's stamp (what --reuse needs: "modified_ns",
// "volume", "file_id", "hashed_at", in that order, as the form writes them
// after the digests) replaced by `, <stamp>`: for comparing listings whose
// files' identities and reading times no test can know beforehand.
std::string StampsMarked(const std::string& json);

// A path as a command-line argument of RunCli.
inline std::string Arg(const SysPath& path) { return path.u8string(); }
