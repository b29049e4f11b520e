#include "cli_test_support.h"

#include "process.h"
#include "tests/support/recording_ops.h"

#include <regex>
#include <string>

void CliTest::SetUp() {
    StopRequested = false;
    DirsOnly = false;
}

void CliTest::TearDown() { ExcludeList = nullptr; }

CliResult CliTest::RunCli(const std::vector<std::string>& args, const SysPath& stdoutPath) {
    const SysPath capturedOut = scratch.Path("cli.stdout");
    const SysPath capturedErr = scratch.Path("cli.stderr");
    CliResult result;
    result.exitCode = RunProgram(TEMBREL_LIST_PROGRAM, args, stdoutPath.empty() ? capturedOut : stdoutPath, capturedErr);
    if (stdoutPath.empty()) result.out = ReadFile(capturedOut);
    // The Windows C runtime writes stderr in text mode.
    for (char c : ReadFile(capturedErr))
        if (c != '\r') result.err += c;
    return result;
}

std::string CliTest::EngineListing(const SysPath& directory, const ListingFormat* form, bool dirsOnly,
                                   const std::vector<std::string>& masks) {
    TStringList list;
    for (const std::string& mask : masks) list.Add(mask);
    ExcludeList = &list;
    RecordingOps ops;
    const SysPath output = scratch.Path("engine.out");
    CreateList(directory, output, form, dirsOnly, ops);
    ExcludeList = nullptr;
    return ReadFile(output);
}

std::string StampsMarked(const std::string& json) {
    static const std::regex stamp(", \"modified_ns\": -?[0-9]+, \"volume\": [0-9]+, \"file_id\": [0-9]+, \"hashed_at\": [0-9]+");
    return std::regex_replace(json, stamp, ", <stamp>");
}

std::string OnlyLine(const std::string& err) {
    if (err.empty() || err.back() != '\n' || err.find('\n') != err.size() - 1)
        return "<not exactly one line: \"" + err + "\">";
    return err.substr(0, err.size() - 1);
}

// The data lines of an HTML listing, without the one that says when it was
// made; a description of what is wrong instead when there are none.
std::string PageData(const std::string& page) {
    const std::string open = "<script type=\"text/plain\" class=\"listing\">\n";
    const std::size_t start = page.find(open);
    const std::size_t end = page.find("</script>", start);
    if (start == std::string::npos || end == std::string::npos) return "no data element in: " + page.substr(0, 200);
    std::string data = page.substr(start + open.size(), end - start - open.size());
    const std::size_t made = data.find("\nm20");
    if (made != std::string::npos) data.erase(made, data.find('\n', made + 1) - made);
    return data;
}
