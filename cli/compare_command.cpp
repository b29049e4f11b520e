#include "compare_command.h"

#include "arguments.h"
#include "error_output.h"
#include "exit_codes.h"
#include "list_command.h"
#include "status_line.h"
#include "engine/compare_report.h"
#include "engine/listing_compare.h"
#include "engine/listing_formats.h"
#include "platform/fs/plain_file.h"
#include "platform/fs/sys_path.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

std::string Quoted(const std::string& argument) { return "\"" + PrintableText(argument) + "\""; }

// Opens a listing named on the command line; complains and gives null where
// it cannot be.
PlainFile OpenListing(const std::string& argument) {
    PlainFile file = OpenForReading(PathFromArgument(argument));
    if (!file) Complain("cannot read " + Quoted(argument) + ": " + PrintableText(ReasonText(errno)));
    return file;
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
        const auto old = std::make_unique<OldListing>(oldFile.get());
        const SysPath newPath = PathFromArgument(options.directory);
        PlainFile now;
        if (DirectoryExists(newPath)) {
            // NEW is the tree as it is now: listed in the JSON form, with
            // every detail OLD holds, into a file that has no name (so the
            // walk cannot meet it) and goes when it is closed.
            now.reset(std::tmpfile());
            if (!now) {
                Complain("cannot make a file for the listing of " + Quoted(options.directory) + ": " +
                         PrintableText(ReasonText(errno)));
                return kExitUsage;
            }
            CliOptions list = options;
            list.action = CliAction::kList;
            list.format = FindListingFormat("json");
            const HeldDetails held = old->Held();
            list.walk.sizes = list.walk.sizes || held.sizes;
            list.walk.times = list.walk.times || held.times;
            list.walk.sha256 = list.walk.sha256 || held.sha256;
            list.walk.xxh128 = list.walk.xxh128 || held.xxh128;
            const int listed = RunListCommand(list, now.get());
            // Incomplete is for the comparison to say; a failure is trouble,
            // and a stop ends the run as a stop.
            if (listed == kExitFailed) return kExitUsage;
            if (listed != kExitDone && listed != kExitIncomplete) return listed;
            std::rewind(now.get());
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

    // Both listings are read whole before the report is opened, so a report
    // named as one of them replaces it only once it is no longer needed.
    const CompareReportForm form = options.formatGiven && std::string(options.format->name) == "json"
                                       ? CompareReportForm::kJson
                                       : CompareReportForm::kText;
    bool written = false;
    if (options.output == "-") {
        written = WriteCompareReport(result, form, stdout);
    } else {
        PlainFile report = OpenForWriting(PathFromArgument(options.output));
        written = report && WriteCompareReport(result, form, report.get());
        if (report) written = std::fclose(report.release()) == 0 && written;
    }
    if (!written) {
        Complain("cannot write the report " + Quoted(options.output) + ": " + PrintableText(ReasonText(errno)));
        return kExitUsage;
    }
    if (!result.Complete()) return kExitIncomplete;
    return result.counts.Total() == 0 ? kExitDone : kExitDifferences;
}
