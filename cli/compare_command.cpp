#include "compare_command.h"

#include "arguments.h"
#include "error_output.h"
#include "exit_codes.h"
#include "list_command.h"
#include "status_line.h"
#include "engine/compare_report.h"
#include "engine/listing_compare.h"
#include "engine/listing_formats.h"
#include "engine/manifest_verify.h"
#include "platform/fs/output_file.h"
#include "platform/fs/plain_file.h"
#include "platform/fs/sys_path.h"
#include "platform/fs/system_error.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace {

std::string Quoted(const std::string& argument) { return "\"" + PrintableText(argument) + "\""; }

// OLD a checksum manifest, NEW a directory: result filled and -1, or the
// exit status to end with.
int Verify(const CliOptions& options, std::FILE* manifest, CompareResult& result);
int WriteReport(const CliOptions& options, const CompareResult& result);

// Opens a listing named on the command line; complains and gives null where
// it cannot be.
PlainFile OpenListing(const std::string& argument) {
    PlainFile file = OpenForReading(PathFromArgument(argument));
    if (!file) Complain("cannot read " + Quoted(argument) + ": " + PrintableText(ReasonText(LastOsError().systemCode)));
    return file;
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
    CliOptions list = options;
    list.action = CliAction::kList;
    list.format = FindListingFormat("json");
    list.walk.sizes = held.sizes;
    list.walk.times = held.times;
    list.walk.sha256 = held.sha256;
    list.walk.xxh128 = held.xxh128;
    const int listed = RunListCommand(list, now.get());
    // A failure is trouble, and a stop ends the run as a stop.
    if (listed == kExitFailed) return kExitUsage;
    if (listed != kExitDone && listed != kExitIncomplete) return listed;
    std::rewind(now.get());
    return -1;
}

}  // namespace

int RunCompareCommand(const CliOptions& options) {
    // The report is UTF-8, as the listings are: so are the messages.
    SetErrorTextEncoding(NameEncoding::kUtf8);
    const auto cannotRead = [](const std::string& named, const CompareReadError& error) {
        Complain("cannot read the listing " + Quoted(named) + ": " + PrintableText(error.what()));
        return kExitUsage;
    };
    CompareOptions compare;
    compare.guessMoves = options.guessMoves;
    CompareResult result;
    try {
        // OLD is read when it is needed, so it stays open till then.
        const PlainFile oldFile = OpenListing(options.compareOld);
        if (!oldFile) return kExitUsage;
        if (LooksLikeManifest(oldFile.get())) {
            const int verified = Verify(options, oldFile.get(), result);
            if (verified >= 0) return verified;
            return WriteReport(options, result);
        }
        const auto old = std::make_unique<OldListing>(oldFile.get());
        const SysPath newPath = PathFromArgument(options.directory);
        PlainFile now;
        if (DirectoryExists(newPath)) {
            // NEW is the tree as it is now: listed in the JSON form, with
            // every detail OLD holds, into a temporary file that goes when
            // it is closed.
            HeldDetails held = old->Held();
            held.sizes = held.sizes || options.walk.sizes;
            held.times = held.times || options.walk.times;
            held.sha256 = held.sha256 || options.walk.sha256;
            held.xxh128 = held.xxh128 || options.walk.xxh128;
            const int listed = ListNow(options, held, now);
            if (listed >= 0) return listed;
        } else {
            now = OpenListing(options.directory);
            if (!now) return kExitUsage;
        }
        try {
            result = CompareWithOld(*old, now.get(), compare);
        } catch (const CompareReadError& error) {
            return cannotRead(error.InOld() ? options.compareOld : options.directory, error);
        }
    } catch (const CompareReadError& error) {
        return cannotRead(options.compareOld, error);  // OLD read for the details it holds
    } catch (const std::exception& error) {
        Complain(PrintableText(error.what()));
        return kExitUsage;
    }
    return WriteReport(options, result);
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
    verify.followLinks = options.walk.followLinks;
    VerifyOutcome outcome;
    try {
        outcome = VerifyManifest(manifest, directory, verify);
    } catch (const ListingReadError& error) {
        Complain("cannot read the manifest " + Quoted(options.compareOld) + ": " + PrintableText(error.what()));
        return kExitUsage;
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
int WriteReport(const CliOptions& options, const CompareResult& result) {
    // Both listings are read whole before the report is opened, so a report
    // named as one of them replaces it only once it is no longer needed.
    const CompareReportForm form = options.formatGiven && std::string(options.format->name) == "json"
                                       ? CompareReportForm::kJson
                                       : CompareReportForm::kText;
    bool written = false;
    if (options.output == "-") {
        // The report's lines end in LF on every system, on standard output
        // as in a file (Windows' text mode would make them CR LF).
        SetBinaryMode(stdout);
        written = WriteCompareReport(result, form, stdout);
    } else {
        PlainFile report = OpenForWriting(PathFromArgument(options.output));
        written = report && WriteCompareReport(result, form, report.get());
        if (report) written = std::fclose(report.release()) == 0 && written;
    }
    if (!written) {
        Complain("cannot write the report " + Quoted(options.output) + ": " + PrintableText(ReasonText(LastOsError().systemCode)));
        return kExitUsage;
    }
    if (!result.Complete()) return kExitIncomplete;
    return result.counts.Total() == 0 ? kExitDone : kExitDifferences;
}
}  // namespace
