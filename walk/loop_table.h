#pragma once
// The identities of the directories on the walk's path, so a directory that
// leads back up the tree (a link, a bind mount) is found in constant time.
//
// Ownership: the walk's thread's. Where identities cost a call of their own
// (Windows), a level's is looked up only when an entry may lead back, and
// each level's at most once while it is on the path.
#include "platform/fs/directory_source.h"

#include <cstddef>
#include <unordered_map>

namespace enumeration {

class LoopTable {
public:
    // The level at depth has this identity: it stands in the table unless a
    // level above has the same one (then that one already does). True when
    // it was added.
    bool Add(const FileIdentity& id, int depth) { return levels_.emplace(id, depth).second; }
    void Remove(const FileIdentity& id) { levels_.erase(id); }
    // The depth of the level with this identity, or -1.
    int DepthOf(const FileIdentity& id) const {
        const auto found = levels_.find(id);
        return found == levels_.end() ? -1 : found->second;
    }

    // How many levels from the root have had their identities looked up.
    std::size_t LookedUp() const { return lookedUp_; }
    void SetLookedUp(std::size_t levels) { lookedUp_ = levels; }

private:
    std::unordered_map<FileIdentity, int, FileIdentityHash> levels_;  // identity -> depth
    std::size_t lookedUp_ = 0;
};

}  // namespace enumeration
