#include "console_ops.h"

#include "error_output.h"
#include "interrupt.h"
#include "list_command.h"
#include "engine/listing.h"
#include "platform/fs/listing_names.h"
#include "platform/fs/system_error.h"

#include <string>

namespace {

// At most ten redraws a second: more would only cost time.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr unsigned long long kEntriesPerClockCheck = 256;

}  // namespace

void ConsoleOps::ShowProgress() {
    // A run shorter than one interval shows nothing, and nothing flickers.
    lastShown_ = Clock::now();
}

void ConsoleOps::PumpMessages(const AnsiString& directory) {
    ++entries_;
    if (StopSignalled()) {
        StopRequested = true;
        ContentStopRequested = true;
    }
    if (!line_.Active() || entries_ % kEntriesPerClockCheck != 0) return;
    const Clock::time_point now = Clock::now();
    if (now - lastShown_ < kRedrawInterval) return;
    lastShown_ = now;
    line_.Show(std::to_string(entries_) + " entries  ", directory.str());
}

void ConsoleOps::ProblemFound(const Problem& problem) {
    line_.Clear();
    const std::string text =
        WordProblem(problem.kind,
                    {PrintableText(problem.path.str()), PrintableText(problem.loopTarget.str()),
                     ProblemReason(problem, ErrorTextEncoding())},
                    ProblemPhrasing::kSentence);
    // A console shows the system's own names, which the listing's 8-bit
    // code page may not spell (日本 as "??").
    std::string console;
    if (!problem.realPath.empty() && (problem.kind != ProblemKind::kLoop || !problem.realLoopTarget.empty()))
        console = WordProblem(problem.kind,
                              {ListingText(problem.realPath, NameEncoding::kUtf8).str(),
                               ListingText(problem.realLoopTarget, NameEncoding::kUtf8).str(),
                               ProblemReason(problem, NameEncoding::kUtf8)},
                              ProblemPhrasing::kSentence);
    Complain(text, console);
}
