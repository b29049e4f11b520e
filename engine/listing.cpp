#include "listing.h"

#include "listing_file.h"
#include "walk.h"
#include "walk/find.h"
#include "platform/fs/listing_names.h"

#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>

bool StopRequested = false;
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

// Writes the whole listing; true when some directory could not be read.
// writeError is why the stream first refused a write, if it did.
bool WriteListing(const SysPath& directory, std::FILE* stream, int formIndex, NameEncoding encoding,
                  const WalkOptions& walkOptions, WindowOps& windowOps, OsError& writeError) {
    // The directory ends with a separator; the label is the path without it.
    const AnsiString directoryText = ListingText(directory, encoding);
    const AnsiString rootLabel = directoryText.SubString(1, directoryText.Length() - 1);
    // The forms made for programs and people name the directory so that the
    // name leads there: "/" stays "/" (the XML and text forms keep their
    // label, the path less its last character).
    const AnsiString directoryName = PathWithoutFinalSeparator(directoryText.str());
    // The JSON form's report counts what the listing holds: the run counts
    // when the caller does not.
    WalkStatistics counted;
    WalkOptions counting = walkOptions;
    if (!counting.statistics) counting.statistics = &counted;
    // The forms made for programs and people tell a link from a file: its
    // target is read where it is listed as itself.
    counting.linkTargets = formIndex == kJsonFormat || formIndex == kHtmlFormat;
    DirectoryWalk walk(stream, windowOps, directory, directoryText, encoding, counting);
    TSearchRec root;
    if (formIndex == kXmlFormat) {
        XmlWriter& xml = walk.Xml();
        xml.Header();
        xml.RootOpen(rootLabel);
        StopRequested = false;
        if (walk.XmlFirstEntry(root)) {
            while (walk.XmlNextEntry(root)) {
            }
        }
        FindClose(root);
        xml.RootClose();
        xml.Trailer();
        xml.Flush();
        writeError = xml.WriteError();
    } else if (formIndex == kJsonFormat) {
        JsonWriter& json = walk.Json();
        json.Header(directoryName);
        StopRequested = false;
        if (walk.JsonFirstEntry(root)) {
            while (walk.JsonNextEntry(root)) {
            }
        }
        FindClose(root);
        JsonWriter::Report report;
        report.directories = counting.statistics->directoriesListed;
        report.files = counting.statistics->filesListed;
        report.sizes = walkOptions.sizes;
        report.bytes = counting.statistics->bytesListed;
        report.stopped = StopRequested;
        report.complete = !StopRequested && !walk.Incomplete();
        json.Trailer(report);
        json.Flush();
        writeError = json.WriteError();
    } else if (formIndex == kHtmlFormat) {
        HtmlWriter& html = walk.Html();
        html.Header(directoryName, static_cast<std::int64_t>(std::time(nullptr)), walkOptions.sizes, walkOptions.times);
        StopRequested = false;
        if (walk.HtmlFirstEntry(root)) {
            while (walk.HtmlNextEntry(root)) {
            }
        }
        FindClose(root);
        html.Trailer(StopRequested      ? HtmlWriter::Ending::kStopped
                     : walk.Incomplete() ? HtmlWriter::Ending::kIncomplete
                                         : HtmlWriter::Ending::kComplete);
        html.Flush();
        writeError = html.WriteError();
    } else {
        TextWriter& text = walk.Text();
        text.Header(rootLabel);
        StopRequested = false;
        if (walk.TextFirstEntry(root, 2)) {
            while (walk.TextNextEntry(root, 2)) {
            }
        }
        FindClose(root);
        text.Footer(rootLabel);
        text.Flush();
        writeError = text.WriteError();
    }
    return walk.Incomplete();
}

// The run shared by both outputs; openOutput is only called once the inputs
// have been checked, so a refused run touches no file.
ListingOutcome Run(const SysPath& typed, bool haveOutput, const std::function<ListingFile()>& openOutput,
                   int formIndex, bool dirsOnly, NameEncoding encoding, const WalkOptions& walkOptions, WindowOps& windowOps) {
    const SysPath directory = IncludeTrailingPathDelimiter(typed);
    if (typed.empty() || !DirectoryExists(directory) || !haveOutput) return ListingOutcome::kRefused;
    DirsOnly = dirsOnly;
    RunWindows windows(windowOps);
    if (formIndex != kXmlFormat && formIndex != kTextFormat && formIndex != kJsonFormat && formIndex != kHtmlFormat)
        return ListingOutcome::kDone;
    ListingFile output = openOutput();
    OsError writeError;
    const bool incomplete =
        WriteListing(directory, output.stream(), formIndex, encoding, walkOptions, windowOps, writeError);
    output.Finish(writeError);
    if (StopRequested) return ListingOutcome::kStopped;
    return incomplete ? ListingOutcome::kIncomplete : ListingOutcome::kDone;
}

}  // namespace

ListingOutcome CreateList(const SysPath& directory, const SysPath& outputPath, int formIndex, bool dirsOnly,
                          WindowOps& windowOps, NameEncoding encoding, const WalkOptions& walkOptions) {
    return Run(directory, !outputPath.empty(), [&] { return ListingFile::Create(outputPath, directory); }, formIndex, dirsOnly,
               encoding, walkOptions, windowOps);
}

ListingOutcome CreateListOnStream(const SysPath& directory, std::FILE* stream, int formIndex, bool dirsOnly,
                                  WindowOps& windowOps, NameEncoding encoding, const WalkOptions& walkOptions) {
    return Run(directory, stream != nullptr, [&] { return ListingFile::Borrow(stream, "standard output"); },
               formIndex, dirsOnly, encoding, walkOptions, windowOps);
}
