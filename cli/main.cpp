// tembrel-list: writes the listing of a directory tree, as the main window's
// create command does, from the command line.
#include "arguments.h"
#include "compare_command.h"
#include "exit_codes.h"
#include "interrupt.h"
#include "list_command.h"
#include "options.h"
#include "standard_streams.h"
#include "test_hold.h"
#include "usage.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    // Before anything else: a stop signal that comes while the program is
    // starting is a stop, not the end of the process.
    CatchStopSignals();
    const MissingStreams missing = OpenMissingStandardStreams();
    HoldIfTestAsks();
    CliOptions options;
    try {
        options = ParseOptions(ProgramArguments(argc, argv));
    } catch (const UsageError& error) {
        Complain(AnsiFromArgument(error.what()).str() + " (see tembrel-list --help)");
        return kExitUsage;
    }
    switch (options.action) {
    case CliAction::kHelp:
        std::fputs(UsageText().c_str(), stdout);
        return kExitDone;
    case CliAction::kVersion:
        std::puts("tembrel-list " TEMBREL_VERSION);
        return kExitDone;
    case CliAction::kCompare:
        // As with the listing: a report nobody can read is no report.
        if (missing.output && options.output == "-") {
            Complain("standard output is closed: the report has nowhere to go");
            return kExitUsage;
        }
        return RunCompareCommand(options);
    case CliAction::kList:
        break;
    }
    // The null device put in its place would swallow the listing.
    if (missing.output && options.output == "-") {
        Complain("standard output is closed: the listing has nowhere to go");
        return kExitFailed;
    }
    return RunListCommand(options);
}
