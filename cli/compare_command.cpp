#include "compare_command.h"

#include "arguments.h"
#include "error_output.h"
#include "exit_codes.h"
#include "interrupt.h"
#include "list_command.h"
#include "status_line.h"
#include "test_hold.h"
#include "walk_and_compare.h"
#include "engine/compare_html_form.h"
#include "engine/compare_report.h"
#include "engine/exclusion.h"
#include "engine/listing_compare.h"
#include "engine/listing_filter.h"
#include "engine/listing.h"
#include "engine/listing_formats.h"
#include "engine/manifest_verify.h"
#include "platform/fs/output_file.h"
#include "platform/fs/plain_file.h"
#include "platform/fs/sys_path.h"
#include "platform/fs/system_error.h"
#include "walk/find.h"

#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Quoted(const std::string& argument) { return "\"" + PrintableText(argument) + "\""; }

// OLD a checksum manifest, NEW a directory: result filled and -1, or the
// exit status to end with.
int Verify(const CliOptions& options, std::FILE* manifest, CompareResult& result);
// newListing: NEW's listing, which the HTML form reads again; may be null.
int WriteReport(const CliOptions& options, const CompareResult& result, std::FILE* newListing,
                const ListingFilter* filter = nullptr);

// The exit status for a stop signal taken, said on standard error.
int Stopped() {
    Complain("stopped; no report was written");
    return StopSignalExitCode();
}

// A report written over a listing it compares would destroy what it is
// made of: REPORT is refused where it is the same file as OLD or NEW's
// listing, however either is named. True where it is refused (said).
bool ReportIsAListing(const CliOptions& options, std::FILE* listing, const std::string& named) {
    if (options.output == "-" || !NamesOpenFile(PathFromArgument(options.output), listing)) return false;
    Complain("the report " + Quoted(options.output) + " is the listing " + Quoted(named) +
             " it compares: name another file");
    return true;
}

// Whether the report asked for is the HTML page.
bool PageAsked(const CliOptions& options) { return options.formatGiven && options.format->name == std::string("html"); }

// Opens a listing named on the command line; complains and gives null where
// it cannot be.
PlainFile OpenListing(const std::string& argument) {
    PlainFile file = OpenForReading(PathFromArgument(argument));
    if (!file) Complain("cannot read " + Quoted(argument) + ": " + PrintableText(ReasonText(LastOsError().systemCode)));
    return file;
}

// OLD as the command line names it: "-" is standard input (a manifest piped
// in), read as bytes; "./-" names a file called "-".
PlainFile OpenOld(const std::string& argument) {
    if (argument != "-") return OpenListing(argument);
    SetBinaryMode(stdin);
    return PlainFile(stdin);
}

// The options of a run that lists directory as these would, in the JSON
// form with the details asked for.
CliOptions ListingOptions(const CliOptions& options, const HeldDetails& held) {
    CliOptions list = options;
    list.action = CliAction::kList;
    list.format = FindListingFormat("json");
    list.walk.sizes = held.sizes;
    list.walk.times = held.times;
    list.walk.sha256 = held.sha256;
    list.walk.xxh128 = held.xxh128;
    return list;
}

// The exit status to end with for a walk's, where the walk did not give a
// listing to compare; -1 where it did (whole, or incomplete, which the
// comparison is to say).
int UnlessListed(int listed) {
    // A failure is trouble, and a stop ends the run as a stop.
    if (listed == kExitFailed) return kExitUsage;
    if (listed == StopSignalExitCode()) return Stopped();
    if (listed != kExitDone && listed != kExitIncomplete) return listed;
    return -1;
}

// Lists directory as a run with these options would, in the JSON form with
// the details asked for, into a file of no name (Windows: a new temporary
// file) the walk cannot meet; gives the exit status to end with where that
// fails or stops, else -1 and the file rewound. Incomplete is for the
// comparison to say.
int ListNow(const CliOptions& options, const HeldDetails& held, PlainFile& now) {
    now = OpenTemporaryFile();
    if (!now) {
        Complain("cannot make a file for the listing of " + Quoted(options.directory) + ": " +
                 PrintableText(ReasonText(LastOsError().systemCode)));
        return kExitUsage;
    }
    const int listed = UnlessListed(RunListCommand(ListingOptions(options, held), now.get()));
    if (listed >= 0) return listed;
    std::rewind(now.get());
    return -1;
}

// A listing that is none, said with its line: the exit status.
int CannotRead(const std::string& named, const CompareReadError& error) {
    Complain("cannot read the listing " + Quoted(named) + ": " + PrintableText(error.what()));
    return kExitUsage;
}

// The exit status to end with after a walk compared as it went, said on
// standard error; -1 where there is a result to report, or the walk is to
// be made again (listedOtherDetails). A stop comes first, then OLD that is
// no listing (as it would be, read before any walk), then the walk's
// failure, then NEW that could not be read; anything else the comparison
// threw (a stop it heard first, no memory) goes on to the command's own
// handlers.
int EndOfWalkAndCompare(const CliOptions& options, const ListedAndCompared& both) {
    if (both.failure && both.listed != StopSignalExitCode()) {
        try {
            std::rethrow_exception(both.failure);
        } catch (const CompareReadError& error) {
            if (error.InOld()) return CannotRead(options.compareOld, error);
        } catch (...) {
        }
    }
    const int listed = UnlessListed(both.listed);
    if (listed >= 0 || !both.failure) return listed;
    try {
        std::rethrow_exception(both.failure);
    } catch (const CompareReadError& error) {
        return CannotRead(options.directory, error);
    }
}

// What the listings compared leave out as they are read: what a walk with
// these options leaves out. With NEW a directory that is the walk's whole
// rule, its default masks included (a listing this program made with them
// already lacks what they take, so only one made without them loses
// entries, which the walk does not list either). Two listings were each
// made with their own masks: only what the command line names applies, so
// a plain compare of two listings reads them whole. --max-depth applies to
// both sides alike, listings or walk: a directory at the limit is not
// entered in either, so what one side holds below it is not compared (OLD,
// listed deeper, would else show all below it removed). Names in the
// listings are UTF-8 (bytes on POSIX): so are the masks and patterns.
std::unique_ptr<ListingFilter> FilterOf(const CliOptions& options, bool newIsWalked) {
    std::vector<std::string> masks;
    if (newIsWalked && options.defaultExcludes)
        for (const char* mask : kDefaultMasks) masks.emplace_back(mask);
    for (const std::string& mask : options.excludes) masks.push_back(MaskFromArgument(mask, NameEncoding::kUtf8).str());
    std::vector<std::string> ignore;
    for (const std::string& pattern : options.walk.ignore)
        ignore.push_back(MaskFromArgument(pattern, NameEncoding::kUtf8).str());
    if (masks.empty() && ignore.empty() && !options.dirsOnly && options.walk.maxDepth == 0) return nullptr;
    return std::make_unique<ListingFilter>(masks, std::move(ignore), options.dirsOnly, options.walk.maxDepth);
}

}  // namespace

int RunCompareCommand(const CliOptions& options) {
    // The report is UTF-8, as the listings are: so are the messages.
    SetErrorTextEncoding(NameEncoding::kUtf8);
    CompareOptions compare;
    compare.guessMoves = options.guessMoves;
    compare.stopped = [] {
        HoldInCompareIfTestAsks();
        return StopSignalled();
    };
    CompareResult result;
    PlainFile now;  // NEW's listing, kept open for a report that reads it again
    std::unique_ptr<ListingFilter> filter;
    try {
        // OLD is read when it is needed, so it stays open till then.
        const PlainFile oldFile = OpenOld(options.compareOld);
        if (!oldFile) return kExitUsage;
        if (ReportIsAListing(options, oldFile.get(), options.compareOld)) return kExitUsage;
        if (LooksLikeManifest(oldFile.get())) {
            const int verified = Verify(options, oldFile.get(), result);
            if (verified >= 0) return verified;
            return WriteReport(options, result, nullptr);
        }
        const SysPath newPath = PathFromArgument(options.directory);
        const bool newIsWalked = DirectoryExists(newPath);
        filter = FilterOf(options, newIsWalked);
        compare.filter = filter.get();
        const auto old = std::make_unique<OldListing>(oldFile.get(), compare.stopped, compare.filter);
        if (newIsWalked) {
            // NEW is the tree as it is now, listed in the JSON form with
            // every detail OLD holds and those asked for.
            const HeldDetails asked{options.walk.sizes, options.walk.times, options.walk.sha256, options.walk.xxh128};
            if (!PageAsked(options)) {
                // Compared as it is walked, the walk started at once with
                // the details OLD was guessed to hold; only the HTML page
                // reads NEW's listing again.
                HeldDetails guessed;
                if (!old->GuessHeld(guessed)) guessed = old->Held();
                const HeldDetails listed = guessed.With(asked);
                const ListedAndCompared both =
                    ListAndCompare(ListingOptions(options, listed), listed, asked, *old, compare, result);
                if (both.ran) {
                    const int ended = EndOfWalkAndCompare(options, both);
                    if (ended >= 0) return ended;
                    if (!both.listedOtherDetails) return WriteReport(options, result, nullptr);
                    // The guess was wrong (a listing not as this program
                    // writes it): the tree is listed again, as below.
                }
            }
            // Into a temporary file that goes when it is closed.
            const int listed = ListNow(options, old->Held().With(asked), now);
            if (listed >= 0) return listed;
        } else {
            now = OpenListing(options.directory);
            if (!now) return kExitUsage;
            if (ReportIsAListing(options, now.get(), options.directory)) return kExitUsage;
        }
        try {
            result = CompareWithOld(*old, now.get(), compare);
        } catch (const CompareReadError& error) {
            return CannotRead(error.InOld() ? options.compareOld : options.directory, error);
        }
    } catch (const CompareReadError& error) {
        return CannotRead(options.compareOld, error);  // OLD read for the details it holds
    } catch (const CompareStopped&) {
        return Stopped();
    } catch (const std::exception& error) {
        Complain(PrintableText(error.what()));
        return kExitUsage;
    }
    return WriteReport(options, result, now.get(), filter.get());
}

namespace {

int Verify(const CliOptions& options, std::FILE* manifest, CompareResult& result) {
    const SysPath directory = PathFromArgument(options.directory);
    const int notThere = DirectoryError(directory);
    if (notThere != 0) {
        Complain("cannot verify the manifest " + Quoted(options.compareOld) + " against " + Quoted(options.directory) +
                 ": " + PrintableText(ReasonText(notThere)));
        return kExitUsage;
    }
    VerifyOptions verify;
    // Only the files named are to be read: a link or junction on the way
    // is followed only when asked, on Windows as on POSIX.
    verify.followLinks = options.followLinksGiven;
    // A stop signal raises the content flag: it cuts a file's reading short
    // and ends the verify before the next file.
    verify.stop = &ContentStopRequested;
    WalkHooks testHooks;
    if (HoldAfterFirstContentReadIfTestAsks(testHooks)) verify.afterRead = testHooks.afterContentRead;
    VerifyOutcome outcome;
    try {
        outcome = VerifyManifest(manifest, directory, verify);
    } catch (const ListingReadError& error) {
        Complain("cannot read the manifest " + Quoted(options.compareOld) + ": " + PrintableText(error.what()));
        return kExitUsage;
    }
    if (outcome.stopped) {
        // Half an answer would read as the whole one: as a listing's stop
        // ends a compare, no report is written (REPORT is left as it was).
        return Stopped();
    }
    if (options.extra) {
        // What the manifest does not name can only be found by listing the
        // tree; its files are not read.
        PlainFile now;
        const int listed = ListNow(options, HeldDetails(), now);
        if (listed >= 0) return listed;
        try {
            AddUnnamedFiles(outcome, now.get());
        } catch (const ListingReadError& error) {
            Complain("cannot read the listing of " + Quoted(options.directory) + ": " + PrintableText(error.what()));
            return kExitUsage;
        }
    }
    result = std::move(outcome.result);
    return -1;
}

// Writes the report where the command line says and gives the exit status.
int WriteReport(const CliOptions& options, const CompareResult& result, std::FILE* newListing,
                const ListingFilter* filter) {
    // The report is written as a listing is: into a new file put in the
    // place of REPORT only once whole, so a write that fails or is stopped
    // leaves REPORT as it was. The HTML form reads NEW's listing once more
    // for the entries that did not change (REPORT is never that listing).
    const std::string formName = options.formatGiven ? options.format->name : "text";
    const CompareReportForm form = formName == "json" ? CompareReportForm::kJson : CompareReportForm::kText;
    const ComparePageNames names{options.compareOld, options.directory};
    const auto write = [&](std::FILE* out) {
        return PageAsked(options) ? WriteComparePage(result, newListing, names, out, filter)
                                  : WriteCompareReport(result, form, out);
    };
    bool written = false;
    int reason = 0;
    if (options.output == "-") {
        // The report's lines end in LF on every system, on standard output
        // as in a file (Windows' text mode would make them CR LF).
        SetBinaryMode(stdout);
        written = write(stdout);
        if (!written) reason = LastOsError().systemCode;
    } else {
        OutputFile report(PathFromArgument(options.output));
        written = report.stream() && write(report.stream());
        if (written && StopSignalled()) {
            report.Discard();
            return Stopped();
        }
        if (written) written = report.Close();
        if (!written) {
            // The reason before the new file is removed, which may change it.
            reason = LastOsError().systemCode;
            report.Discard();
        }
    }
    if (!written) {
        Complain("cannot write the report " + Quoted(options.output) + ": " + PrintableText(ReasonText(reason)));
        return kExitUsage;
    }
    if (!result.Complete()) return kExitIncomplete;
    return result.counts.Total() == 0 ? kExitDone : kExitDifferences;
}
}  // namespace
