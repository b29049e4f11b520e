// The walk's stack of the directories it is in, and their identities.
#include "walk/walk_state.h"

#include <algorithm>
#include <cassert>

namespace enumeration {

void Walk::Enter(DirectoryRecord& record) {
    // The directory being listed keeps its handle; the one above it no
    // longer needs to, unless something else pins it.
    if (!stack_.empty()) stack_.back()->Unpin();
    stack_.push_back(&record);
    record.onStack = true;
    record.Pin();
    handles_.Enter(record);
    if (kOpensByPath) {
        if (record.parent) {
            path_.resize(record.parent->pathLength);
            path_ += record.name;
            path_ += static_cast<SysString::value_type>(PathDelim);
        } else {
            path_ = record.name;
        }
        record.pathLength = path_.size();
    }
    planner_.Entered(record);
    SubmitAhead();
}

void Walk::Leave(DirectoryRecord& record) {
    assert(!stack_.empty() && stack_.back() == &record);
    planner_.Leaving(record);
    stack_.pop_back();
    handles_.Leave();
    record.onStack = false;
    record.Unpin();
    if (!stack_.empty()) stack_.back()->Pin();
    if (kOpensByPath && record.parent) path_.resize(record.parent->pathLength);
    loops_.SetLookedUp(std::min(loops_.LookedUp(), stack_.size()));
    if (record.inLoopTable) loops_.Remove(record.identity);
}

void Walk::Identify(DirectoryRecord& record, const FileIdentity& id) {
    record.identity = id;
    record.identified = true;
    record.identityLookedUp = true;
    record.inLoopTable = loops_.Add(id, record.depth);
}

// Looks up the identities of the directories on the walk's path that have
// none yet: each once while it is open.
void Walk::IdentifyPath() {
    for (std::size_t level = loops_.LookedUp(); level < stack_.size(); ++level) {
        DirectoryRecord& record = *stack_[level];
        if (record.identityLookedUp) continue;
        record.identityLookedUp = true;
        FileIdentity id;
        if (IdentityAtPath(path_.substr(0, record.pathLength), id)) Identify(record, id);
    }
    loops_.SetLookedUp(stack_.size());
}

}  // namespace enumeration
