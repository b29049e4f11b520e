/*
 * Judges a directory twice: by its parent's entry before it is opened, then by its identity once
 * it is open. Each step returns the first verdict that applies, so an ignored directory counts as
 * left out even where it also lies too deep.
 */
#include "walk/enter_rule.h"

#include "platform/fs/entry_attributes.h"
#include "walk/directory_record.h"

#include <string_view>

namespace enumeration {

bool EnterRule::LeftOut(const EntryBatch& batch, const BatchEntry& entry) const {
    if (ignored_.empty()) return false;
    const std::string_view name(batch.names.data() + entry.nameOffset, entry.nameLength);
    return ignored_.Matches(name, namesAreUtf8_);
}

Verdict EnterRule::ByEntry(int parentDepth, const EntryBatch& batch, const BatchEntry& entry) const {
    if (!(entry.attr & faDirectory) || entry.dotOrDotDot) return Verdict::kNotADirectory;
    if (LeftOut(batch, entry)) return Verdict::kLeftOut;
    const int depth = parentDepth + 1;
    // With maxDepth 1, an entry of the root gets depth 1 and is not entered.
    if (options_.maxDepth > 0 && depth >= options_.maxDepth) return Verdict::kDepthLimit;
    if (depth >= MaxDirectoryDepth()) return Verdict::kTooDeep;
    return Verdict::kEnter;
}

Verdict EnterRule::ByIdentity(const DirectoryRecord& record, int& loopDepth) const {
    loopDepth = -1;
    // Without an identity neither a loop nor another device can be told.
    if (!record.identified) return Verdict::kEnter;
    loopDepth = loops_.DepthOf(record.identity);
    if (loopDepth >= 0) return Verdict::kLoop;
    // Climbs through the requests not yet on the stack and stops at the first record that is;
    // loopDepth stays -1 for a match here.
    for (const DirectoryRecord* above = record.parent; above && !above->onStack; above = above->parent)
        if (above->identified && above->identity == record.identity) return Verdict::kLoop;
    if (options_.oneFileSystem && rootKnown_ && record.identity.volume != root_.volume) return Verdict::kOtherDevice;
    return Verdict::kEnter;
}

}  // namespace enumeration
