/*
 * Words the walk's two sentinels itself, since they are not system errors; any other code gets the
 * system's own description, in UTF-8.
 */
#include "unreadable_reason.h"

#include "walk/find.h"
#include "platform/fs/system_error.h"

std::string UnreadableReason(const UnreadableDirectory& unreadable) {
    if (unreadable.error == kFindLoop) return "a link back to \"" + unreadable.loopTarget.str() + "\", not followed";
    if (unreadable.error == kFindTooDeep)
        return "more than " + std::to_string(MaxDirectoryDepth()) + " levels deep, too deep for the walk; not listed";
    return SystemErrorTextUtf8(unreadable.error);
}
