/*
 * Keeps a listing run's status line and error lines on the console, and turns a stop signal into
 * the flags that end the work. PumpMessages counts an entry per call and checks for a stop; it and
 * WaitingForContent both lead to Redraw, which drops a call that comes too soon after the last
 * drawing. ShowProgress has to run first, since it sets the times from which the interval and the
 * read rate are measured.
 */
#include "console_ops.h"

#include "error_output.h"
#include "interrupt.h"
#include "list_command.h"
#include "engine/listing.h"
#include "platform/fs/listing_names.h"
#include "platform/fs/system_error.h"

#include <cstdio>
#include <string>

namespace {

// At most ten redraws a second: more would only cost time.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// Entries 1 to 255 cost no clock read; the 256th, the 512th and so on may redraw.
constexpr unsigned long long kEntriesPerClockCheck = 256;

// 1023 B, 1.0 KiB, 12.3 MiB, 4.0 GiB: one decimal past the bytes.
std::string ShortBytes(double bytes) {
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
    std::size_t unit = 0;
    // The bound on unit stops at PiB, so larger amounts stay in it; 1536 is divided once and gives
    // "1.5 KiB".
    while (bytes >= 1024 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    if (unit == 0) std::snprintf(text, sizeof text, "%.0f %s", bytes, kUnits[unit]);
    else std::snprintf(text, sizeof text, "%.1f %s", bytes, kUnits[unit]);
    return text;
}

}  // namespace

void ConsoleOps::ShowProgress() {
    // A run shorter than one interval shows nothing, and nothing flickers.
    lastShown_ = started_ = Clock::now();
}

void ConsoleOps::CheckStop() {
    if (StopSignalled()) {
        StopRequested = true;
        ContentStopRequested = true;
    }
}

void ConsoleOps::PumpMessages(const AnsiString& directory) {
    ++entries_;
    CheckStop();
    if (!line_.Active() || entries_ % kEntriesPerClockCheck != 0) return;
    Redraw(directory);
}

void ConsoleOps::WaitingForContent(const AnsiString& directory) {
    CheckStop();
    if (line_.Active()) Redraw(directory);
}

void ConsoleOps::Redraw(const AnsiString& directory) {
    const Clock::time_point now = Clock::now();
    if (now - lastShown_ < kRedrawInterval) return;
    lastShown_ = now;
    std::string head = std::to_string(entries_) + " entries  ";
    if (contentBytes_) {
        // Relaxed order is enough: the count is only displayed, and no other data is read on the
        // strength of it.
        const double bytes = static_cast<double>(contentBytes_->load(std::memory_order_relaxed));
        const double seconds = std::chrono::duration<double>(now - started_).count();
        head += ShortBytes(bytes) + " read";
        if (seconds > 0) head += ", " + ShortBytes(bytes / seconds) + "/s";
        head += "  ";
    }
    line_.Show(head, directory.str());
}

void ConsoleOps::ProblemFound(const Problem& problem) {
    // The status line is cleared first so that the message does not run into it.
    line_.Clear();
    const std::string text =
        WordProblem(problem.kind,
                    {PrintableText(problem.path.str()), PrintableText(problem.loopTarget.str()),
                     ProblemReason(problem, ErrorTextEncoding())},
                    ProblemPhrasing::kSentence);
    // A console shows the system's own names, which the listing's 8-bit
    // code page may not spell (日本 as "??").
    std::string console;
    // A loop needs both real paths; with either one empty, console stays empty and the line falls
    // back to text.
    if (!problem.realPath.empty() && (problem.kind != ProblemKind::kLoop || !problem.realLoopTarget.empty()))
        console = WordProblem(problem.kind,
                              {ListingText(problem.realPath, NameEncoding::kUtf8).str(),
                               ListingText(problem.realLoopTarget, NameEncoding::kUtf8).str(),
                               ProblemReason(problem, NameEncoding::kUtf8)},
                              ProblemPhrasing::kSentence);
    Complain(text, console);
}
