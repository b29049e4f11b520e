#include "compare_command.h"

#include "arguments.h"
#include "error_output.h"
#include "exit_codes.h"
#include "list_command.h"
#include "status_line.h"
#include "engine/compare_report.h"
#include "engine/listing_compare.h"
#include "platform/fs/plain_file.h"

#include <cerrno>
#include <cstdio>
#include <exception>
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
    const PlainFile old = OpenListing(options.compareOld);
    if (!old) return kExitUsage;
    const PlainFile now = OpenListing(options.directory);
    if (!now) return kExitUsage;

    CompareOptions compare;
    compare.guessMoves = options.guessMoves;
    CompareResult result;
    try {
        result = CompareListings(old.get(), now.get(), compare);
    } catch (const CompareReadError& error) {
        const std::string& named = error.InOld() ? options.compareOld : options.directory;
        Complain("cannot read the listing " + Quoted(named) + ": " + PrintableText(error.what()));
        return kExitUsage;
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
