#include "console_ops.h"

#include "error_output.h"
#include "interrupt.h"
#include "list_command.h"
#include "engine/listing.h"
#include "platform/fs/find.h"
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

void ConsoleOps::DirectoryUnreadable(const UnreadableDirectory& directory) {
    line_.Clear();
    const std::string path = "\"" + PrintableText(directory.path.str()) + "\"";
    if (directory.error == kFindLoop)
        Complain(path + " is a link back to \"" + PrintableText(directory.loopTarget.str()) + "\", not followed");
    else if (directory.error == kFindTooDeep)
        Complain(path + " lies more than " + std::to_string(MaxDirectoryDepth()) +
                 " levels deep, too deep for the walk; not listed");
    else
        Complain("cannot read " + path + ": " + ReasonText(directory.error));
}
