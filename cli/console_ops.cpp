#include "console_ops.h"

#include "error_output.h"
#include "interrupt.h"
#include "list_command.h"
#include "engine/listing.h"
#include "walk/find.h"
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
    if (StopSignalled()) StopRequested = true;
    if (!line_.Active() || entries_ % kEntriesPerClockCheck != 0) return;
    const Clock::time_point now = Clock::now();
    if (now - lastShown_ < kRedrawInterval) return;
    lastShown_ = now;
    line_.Show(std::to_string(entries_) + " entries  ", directory.str());
}

namespace {

// The message about a directory, its paths given in the text they are in
// and the reason in that text too.
std::string UnreadableMessage(const UnreadableDirectory& directory, const std::string& path,
                              const std::string& loopTarget, const std::string& reason) {
    const std::string quoted = "\"" + path + "\"";
    if (directory.error == kFindLoop) return quoted + " is a link back to \"" + loopTarget + "\", not followed";
    if (directory.error == kFindTooDeep)
        return quoted + " lies more than " + std::to_string(MaxDirectoryDepth()) +
               " levels deep, too deep for the walk; not listed";
    return "cannot read " + quoted + ": " + reason;
}

}  // namespace

void ConsoleOps::DirectoryUnreadable(const UnreadableDirectory& directory) {
    line_.Clear();
    const bool looped = directory.error == kFindLoop;
    const bool system = !looped && directory.error != kFindTooDeep;
    const std::string text =
        UnreadableMessage(directory, PrintableText(directory.path.str()), PrintableText(directory.loopTarget.str()),
                          system ? ReasonText(directory.error) : std::string());
    // A console shows the system's own names, which the listing's 8-bit
    // code page may not spell (日本 as "??").
    std::string console;
    if (!directory.realPath.empty() && (!looped || !directory.realLoopTarget.empty()))
        console = UnreadableMessage(directory, ListingText(directory.realPath, NameEncoding::kUtf8).str(),
                                    ListingText(directory.realLoopTarget, NameEncoding::kUtf8).str(),
                                    system ? SystemErrorTextUtf8(directory.error) : std::string());
    Complain(text, console);
}
