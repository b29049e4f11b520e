#include "listing.h"

#include "listing_file.h"
#include "walk.h"
#include "platform/fs/listing_names.h"

#include <cstdint>
#include <string>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>

bool StopRequested = false;
std::atomic<bool> ContentStopRequested{false};
bool DirsOnly = false;

namespace {

// The progress window and the two commands for the length of a run: shown
// and disabled when it starts, enabled and closed however it ends.
class RunWindows {
public:
    explicit RunWindows(WindowOps& ops) : ops_(ops), errorsAtStart_(std::uncaught_exceptions()) {
        ops_.ShowProgress();
        try {
            ops_.SetCommandsEnabled(false);
        } catch (...) {
            // The destructor will not run: put the windows back here.
            Restore();
            throw;
        }
    }
    ~RunWindows() noexcept(false) {
        const std::exception_ptr failure = Restore();
        // An error already on its way out must not be replaced by a second one.
        if (failure && std::uncaught_exceptions() == errorsAtStart_) std::rethrow_exception(failure);
    }
    RunWindows(const RunWindows&) = delete;
    RunWindows& operator=(const RunWindows&) = delete;

private:
    // Enables the commands and closes the progress window, both whatever the
    // other does; the first error, if any, is returned.
    std::exception_ptr Restore() {
        std::exception_ptr failure;
        try {
            ops_.SetCommandsEnabled(true);
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            ops_.CloseProgress();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
        return failure;
    }

    WindowOps& ops_;
    const int errorsAtStart_;
};

// Writes the whole listing; true when something could not be read.
// writeError is why the stream first refused a write, if it did.
bool WriteListing(const SysPath& directory, std::FILE* stream, const ListingFormat& format, NameEncoding encoding,
                  const WalkOptions& walkOptions, WindowOps& windowOps, OsError& writeError) {
    // The directory ends with a separator.
    const AnsiString directoryText = ListingText(directory, encoding);
    ListingRoot root;
    root.label = directoryText.SubString(1, directoryText.Length() - 1);
    root.name = PathWithoutFinalSeparator(directoryText.str());
    root.made = static_cast<std::int64_t>(std::time(nullptr));
    root.sizes = walkOptions.sizes;
    root.times = walkOptions.times;
    // The report counts what the listing holds: the run counts when the
    // caller does not.
    WalkStatistics counted;
    WalkOptions counting = walkOptions;
    // A manifest is its files' digests: its form asks for its own as
    // --hash would.
    if (format.requiredDigest) {
        const std::string needed = format.requiredDigest;
        if (needed == "sha256") counting.sha256 = true;
        if (needed == "xxh128") counting.xxh128 = true;
    }
    // Without file lines no file is read.
    if (DirsOnly) counting.sha256 = counting.xxh128 = false;
    root.sha256 = counting.sha256;
    root.xxh128 = counting.xxh128;
    if (!counting.statistics) counting.statistics = &counted;
    // Reuse is decided on each file's identity, size and time: the walk reads
    // them whether the listing writes them or not.
    if (counting.reuse) counting.stamps = true;
    counting.linkTargets = format.linkTargets;

    ListingBuffer out(stream);
    const std::unique_ptr<ListingForm> form = format.make(out, encoding);
    DirectoryWalk walk(*form, stream, windowOps, directory, directoryText, encoding, counting);
    form->Begin(root);
    StopRequested = false;
    ContentStopRequested = false;
    walk.ListRoot();
    ListingReport report;
    report.directories = counting.statistics->directoriesListed;
    report.files = counting.statistics->filesListed;
    report.sizes = walkOptions.sizes;
    report.bytes = counting.statistics->bytesListed;
    report.stopped = StopRequested;
    report.incomplete = walk.Incomplete();
    form->End(report);
    out.Flush();
    writeError = out.WriteError();
    return walk.Incomplete();
}

// The run shared by both outputs; openOutput is only called once the inputs
// have been checked, so a refused run touches no file.
ListingOutcome Run(const SysPath& typed, bool haveOutput, const std::function<ListingFile()>& openOutput,
                   const ListingFormat* form, bool dirsOnly, NameEncoding encoding, const WalkOptions& walkOptions,
                   WindowOps& windowOps) {
    const SysPath directory = IncludeTrailingPathDelimiter(typed);
    if (typed.empty() || !DirectoryExists(directory) || !haveOutput) return ListingOutcome::kRefused;
    DirsOnly = dirsOnly;
    RunWindows windows(windowOps);
    if (!form) return ListingOutcome::kDone;
    ListingFile output = openOutput();
    OsError writeError;
    const bool incomplete =
        WriteListing(directory, output.stream(), *form, ListingEncoding(*form, encoding), walkOptions, windowOps, writeError);
    output.Finish(writeError);
    if (StopRequested) return ListingOutcome::kStopped;
    return incomplete ? ListingOutcome::kIncomplete : ListingOutcome::kDone;
}

}  // namespace

ListingOutcome CreateList(const SysPath& directory, const SysPath& outputPath, const ListingFormat* form, bool dirsOnly,
                          WindowOps& windowOps, NameEncoding encoding, const WalkOptions& walkOptions) {
    return Run(directory, !outputPath.empty(), [&] { return ListingFile::Create(outputPath, directory); }, form, dirsOnly,
               encoding, walkOptions, windowOps);
}

ListingOutcome CreateListOnStream(const SysPath& directory, std::FILE* stream, const ListingFormat* form, bool dirsOnly,
                                  WindowOps& windowOps, NameEncoding encoding, const WalkOptions& walkOptions) {
    return Run(directory, stream != nullptr, [&] { return ListingFile::Borrow(stream, "standard output"); },
               form, dirsOnly, encoding, walkOptions, windowOps);
}
