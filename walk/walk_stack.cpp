// The walk's stack of open directories and their identities.
#include "walk/walk_state.h"

#include <cassert>

namespace enumeration {

void Walk::Push(DirectoryRecord& record) {
    stack.push_back(&record);
    record.onStack = true;
    if (kOpensByPath) {
        if (record.parent) {
            path.resize(record.parent->pathLength);
            path += record.name;
            path += static_cast<SysString::value_type>(PathDelim);
        } else {
            path = record.name;
        }
        record.pathLength = path.size();
    }
}

void Walk::Pop(DirectoryRecord& record) {
    assert(!stack.empty() && stack.back() == &record);
    stack.pop_back();
    if (kOpensByPath && record.parent) path.resize(record.parent->pathLength);
    if (identifiedLevels > stack.size()) identifiedLevels = stack.size();
    if (record.inOpenSet) openAt.erase(record.identity);
    if (record.inFrontier) {
        assert(frontier.back() == &record);
        frontier.pop_back();
        record.inFrontier = false;
    }
    if (record.HasChildren()) DropChildren(record, kNone);
    if (record.directory) --handles;
}

void Walk::Identify(DirectoryRecord& record, const FileIdentity& id) {
    record.identity = id;
    record.identityLookedUp = true;
    record.inOpenSet = openAt.emplace(id, record.depth).second;
}

// The depth of the open directory with this identity, or -1.
int Walk::LoopTarget(const FileIdentity& id) const {
    const auto found = openAt.find(id);
    return found == openAt.end() ? -1 : found->second;
}

// Looks up the identities of the directories on the walk's path that have
// none yet: each once while it is open.
void Walk::IdentifyStack() {
    for (; identifiedLevels < stack.size(); ++identifiedLevels) {
        DirectoryRecord& level = *stack[identifiedLevels];
        if (level.identityLookedUp) continue;
        level.identityLookedUp = true;
        FileIdentity id;
        if (IdentityAtPath(path.substr(0, level.pathLength), id)) Identify(level, id);
    }
}

}  // namespace enumeration
