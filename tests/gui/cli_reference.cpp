/*
 * Builds a tembrel-list command line, runs it to its end and reads back the file it wrote. Options
 * come first, then the directory and the output path. Any format other than kXmlFormat is run as
 * text, and a run over two minutes throws.
 */
#include "cli_reference.h"

#include "built_programs.h"
#include "child_process.h"
#include "tests/support/host_path.h"
#include "tests/support/temp_tree.h"

#include <stdexcept>

std::string CliListing(const SysPath& directory, const SysPath& output, const ListingFormat* format, bool dirsOnly,
                       const std::vector<std::wstring>& moreOptions) {
    std::vector<std::wstring> arguments = {L"--format", format == kXmlFormat ? L"xml" : L"text"};
    if (dirsOnly) arguments.push_back(L"--dirs-only");
    arguments.insert(arguments.end(), moreOptions.begin(), moreOptions.end());
    arguments.push_back(directory.native());
    arguments.push_back(output.native());
    const DWORD status = RunToEnd(TembrelListProgram(), arguments, 120000);
    if (status != 0) throw std::runtime_error("tembrel-list ended with status " + std::to_string(status));
    return ReadFile(output);
}
