#include "list_command.h"

#include "arguments.h"
#include "console_ops.h"
#include "error_output.h"
#include "exit_codes.h"
#include "interrupt.h"
#include "terminal_listing.h"
#include "test_hold.h"
#include "engine/content_reuse.h"
#include "engine/exclusion.h"
#include "engine/listing.h"
#include "platform/fs/input_file.h"
#include "platform/fs/listing_names.h"
#include "platform/fs/system_error.h"
#include "platform/text/string_list.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <optional>

namespace {

// Few write calls for a large listing on standard output.
constexpr std::size_t kStdoutBuffer = 64 * 1024;

// The engine refers to the masks only while they exist.
class MasksInUse {
public:
    explicit MasksInUse(TStrings& masks) { ExcludeList = &masks; }
    ~MasksInUse() { ExcludeList = nullptr; }
    MasksInUse(const MasksInUse&) = delete;
    MasksInUse& operator=(const MasksInUse&) = delete;
};

}  // namespace

namespace {

// Loads the earlier listing --reuse names; false, said on stderr, when it
// cannot be read or is not a listing (its line named).
bool LoadReuse(const CliOptions& options, NameEncoding encoding, ContentReuse& reuse) {
    const std::string named = "\"" + PrintableText(options.reuse) + "\"";
    // Its names are matched byte for byte with the walk's: both UTF-8.
    if (encoding != NameEncoding::kUtf8) {
        Complain("--reuse needs names in UTF-8: --encoding utf-8, or --format json, html, sha256sum or xxh128sum "
                 "(see tembrel-list --help)");
        return false;
    }
    int error = 0;
    const InputFile in = OpenInputFile(PathFromArgument(options.reuse), error);
    if (!in) {
        Complain("cannot read " + named + ": " + PrintableText(ReasonText(error)));
        return false;
    }
    try {
        reuse.Load(in.get());
    } catch (const ListingReadError& problem) {
        Complain(named + " is not a listing to reuse: " + PrintableText(problem.what()));
        return false;
    }
    if (std::ferror(in.get())) {
        Complain("cannot read " + named);
        return false;
    }
    if (options.rehashOlderThanDays >= 0) {
        constexpr std::int64_t kSecondsPerDay = 86400;
        const auto now = static_cast<std::int64_t>(std::time(nullptr));
        reuse.SetOldestTaken(now - options.rehashOlderThanDays * kSecondsPerDay + 1);
    }
    return true;
}

}  // namespace

void Complain(const std::string& problem) { WriteErrorLine("tembrel-list: " + problem); }

void Complain(const std::string& problem, const std::string& consoleProblem) {
    WriteErrorLine("tembrel-list: " + problem, consoleProblem.empty() ? consoleProblem : "tembrel-list: " + consoleProblem);
}

int RunListCommand(const CliOptions& options, std::FILE* into) {
    const SysPath directory = PathFromArgument(options.directory);

    // A listing for a person at a terminal is in the terminal's encoding
    // unless one is asked for; files and pipes keep the described bytes.
    const bool toTerminal = !into && options.output == "-" && !options.encodingGiven && StdoutIsTerminal();
    // The form may settle the encoding (listing_formats.h): names, masks and
    // patterns with it.
    const NameEncoding encoding =
        ListingEncoding(*options.format, toTerminal ? TerminalEncoding() : options.encoding);
    SetErrorTextEncoding(encoding);
    TStringList masks;
    if (options.defaultExcludes)
        for (const char* mask : kDefaultMasks) masks.Add(mask);
    for (const std::string& mask : options.excludes) masks.Add(MaskFromArgument(mask, encoding));
    const MasksInUse inUse(masks);

    WalkOptions walk = options.walk;
    ContentReuse reuse;
    if (!options.reuse.empty()) {
        if (!LoadReuse(options, encoding, reuse)) return kExitUsage;
        walk.reuse = &reuse;
    }
    // The walk's own thread reads too: the rest are read-ahead workers.
    walk.readAheadWorkers = options.jobs - 1;
    // Files' content is read by as many threads as --jobs says; without it,
    // as the device suits (one on a spinning disk).
    walk.hashingWorkers = options.jobsGiven ? options.jobs : 0;
    std::atomic<std::uint64_t> contentBytesRead{0};
    walk.contentBytesRead = &contentBytesRead;
    WalkStatistics statistics;
    walk.statistics = &statistics;
    WalkHooks testHooks;
    if (HoldAfterFirstContentReadIfTestAsks(testHooks)) walk.hooks = &testHooks;
    for (std::string& pattern : walk.ignore) pattern = MaskFromArgument(pattern, encoding).str();
    const bool readsContent = (walk.ReadsContents() || options.format->requiredDigest) && !options.dirsOnly;
    ConsoleOps ops(encoding, readsContent ? &contentBytesRead : nullptr);
    ListingOutcome outcome;
    try {
        if (into) {
            outcome = CreateListOnStream(directory, into, options.format, options.dirsOnly, ops, encoding, walk);
        } else if (options.output == "-") {
            std::optional<TerminalListing> terminal;
            std::FILE* stream = stdout;
            if (toTerminal) stream = terminal.emplace().stream();
            if (stream) std::setvbuf(stream, nullptr, _IOFBF, kStdoutBuffer);
            outcome = CreateListOnStream(directory, stream, options.format, options.dirsOnly, ops, encoding, walk);
            if (terminal && !terminal->Finish() && outcome != ListingOutcome::kRefused) {
                Complain("cannot write the listing on the terminal");
                return kExitFailed;
            }
        } else {
            outcome = CreateList(directory, PathFromArgument(options.output), options.format, options.dirsOnly, ops,
                                 encoding, walk);
        }
    } catch (const std::exception& error) {
        Complain(PrintableText(error.what()));
        return kExitFailed;
    }

    if (options.summary && outcome != ListingOutcome::kRefused)
        std::fprintf(stderr, "%zu directories, %zu files\n", statistics.directoriesListed, statistics.filesListed);
    switch (outcome) {
    case ListingOutcome::kRefused:
    {
        // The run refuses a directory that does not exist silently, touching
        // no file; a script wants to hear of it, and of why when the
        // directory is there but cannot be reached.
        // A console is shown DIRECTORY as the system names it (日本, not "??").
        const std::string named = "\"" + PrintableText(ListingText(directory, encoding).str()) + "\"";
        const std::string wholeName = "\"" + ListingText(directory, NameEncoding::kUtf8).str() + "\"";
        const int error = DirectoryError(directory);
        if (error != 0 && !MeansNoSuchDirectory(error))
            Complain("cannot read " + named + ": " + PrintableText(ReasonText(error)),
                     "cannot read " + wholeName + ": " + SystemErrorTextUtf8(error));
        else
            Complain(named + " is not an existing directory", wholeName + " is not an existing directory");
        return kExitFailed;
    }
    case ListingOutcome::kStopped:
        // A listing made for the comparison is no one's to read: the
        // comparison says what a stop left.
        if (!into) Complain("stopped; the listing holds only the entries read until then");
        return StopSignalExitCode();
    case ListingOutcome::kIncomplete:
        return kExitIncomplete;
    case ListingOutcome::kDone:
        break;
    }
    return kExitDone;
}
