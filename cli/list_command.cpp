#include "list_command.h"

#include "console_ops.h"
#include "exit_codes.h"
#include "interrupt.h"
#include "engine/listing.h"
#include "platform/string_list.h"

#include <cstdio>
#include <exception>

namespace {

// Few write calls for a large listing on standard output.
constexpr std::size_t kStdoutBuffer = 64 * 1024;

// The masks the main window starts with.
void AddDefaultMasks(TStringList& masks) {
    for (const char* mask : {"BAK", "TMP", "TDS", "~*"}) masks.Add(mask);
}

// The engine refers to the masks only while they exist.
class MasksInUse {
public:
    explicit MasksInUse(TStrings& masks) { ExcludeList = &masks; }
    ~MasksInUse() { ExcludeList = nullptr; }
    MasksInUse(const MasksInUse&) = delete;
    MasksInUse& operator=(const MasksInUse&) = delete;
};

}  // namespace

void Complain(const std::string& problem) { std::fprintf(stderr, "tembrel-list: %s\n", problem.c_str()); }

int RunListCommand(const CliOptions& options) {
    const AnsiString directory(options.directory);

    TStringList masks;
    if (options.defaultExcludes) AddDefaultMasks(masks);
    for (const std::string& mask : options.excludes) masks.Add(mask);
    const MasksInUse inUse(masks);

    CatchInterrupt();
    ConsoleOps ops;
    try {
        if (options.output == "-") {
            std::setvbuf(stdout, nullptr, _IOFBF, kStdoutBuffer);
            CreateListOnStream(directory, stdout, options.formIndex, options.dirsOnly, ops);
        } else {
            CreateList(directory, options.output, options.formIndex, options.dirsOnly, ops);
        }
    } catch (const std::exception& error) {
        Complain(error.what());
        return kExitFailed;
    }

    // The run refuses a directory that does not exist silently, touching no
    // file; a script wants to hear of it. Asking the run itself leaves no
    // moment for the directory to vanish between a check and the run.
    if (!ops.Started()) {
        Complain("\"" + options.directory + "\" is not an existing directory");
        return kExitFailed;
    }
    if (StopRequested) {
        Complain("stopped; the listing holds only the entries read until then");
        return kExitStopped;
    }
    return kExitDone;
}
