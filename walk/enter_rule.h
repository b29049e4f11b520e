#pragma once
// Whether the walk enters a directory: the one predicate the walk and its
// read-ahead both ask, so read-ahead never spends its budget on a directory
// the walk then passes by. A new walk option that keeps directories out is
// taught here alone.
//
// Ownership: the walk's thread's, as the loop table it reads.
#include "platform/fs/directory_source.h"
#include "platform/text/glob.h"
#include "walk/find.h"
#include "walk/loop_table.h"

namespace enumeration {

struct DirectoryRecord;

enum class Verdict {
    kEnter,
    kNotADirectory,  // a file, or "." or ".."
    kLeftOut,        // its name matches an ignore pattern: not even listed
    kDepthLimit,     // listed, not entered (maxDepth)
    kTooDeep,        // deeper than a recursive walk's stack allows
    kOtherDevice,    // listed, not entered (oneFileSystem)
    kLoop,           // leads back to a directory on the walk's path
};

class EnterRule {
public:
    EnterRule(const WalkOptions& options, bool namesAreUtf8, const LoopTable& loops)
        : options_(options), ignored_(options.ignore), namesAreUtf8_(namesAreUtf8), loops_(loops) {}

    // The walk's root, whose device the others must share with oneFileSystem.
    void SetRoot(const FileIdentity& root) {
        root_ = root;
        rootKnown_ = true;
    }

    // Whether an ignore pattern leaves the entry out of the listing.
    bool LeftOut(const EntryBatch& batch, const BatchEntry& entry) const;
    // Before it is opened: what the entry of its parent (at parentDepth) says.
    Verdict ByEntry(int parentDepth, const EntryBatch& batch, const BatchEntry& entry) const;
    // Once it is open: what its identity says, where it has one. A request
    // read ahead is checked against the requests above it too (they will be
    // on the walk's path when the walk comes to it); loopDepth is set for a
    // loop to a directory on the path, -1 for one to a request.
    Verdict ByIdentity(const DirectoryRecord& record, int& loopDepth) const;

private:
    const WalkOptions& options_;
    const GlobSet ignored_;
    const bool namesAreUtf8_;
    const LoopTable& loops_;
    FileIdentity root_;
    bool rootKnown_ = false;
};

}  // namespace enumeration
