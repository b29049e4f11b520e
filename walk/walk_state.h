#pragma once
// The state of one walk, shared by its enumerations (find.cpp), and the
// model they follow.
//
// One Walk is shared by the enumerations of one walk. Its thread alone makes
// and frees directory records, keeps the stack of the directories it is in,
// their open handles and their identities, and decides what read-ahead
// workers read. A record holds one batch of its directory's entries at a
// time: memory is bounded by the depth of the tree, a batch a level, and
// read-ahead's fixed budget.
//
// Its concerns, each a type of its own:
// - EnterRule (enter_rule.h): whether a directory is entered, asked by the
//   walk when it comes to one and by read-ahead when it chooses what to read;
// - HandleCache (handle_cache.h): the open handles, counted in one place,
//   given up by the least recently used level when they run short;
// - LoopTable (loop_table.h): the identities of the directories on the path;
// - ReadAheadPlanner (read_ahead_planner.h): what is read ahead, in what
//   order, within its budget; requests and results travel as messages
//   (read_request.h) run by the scheduler's workers (read_ahead.h);
// - EntryOrder (entry_order.h): the order entries are handed out in.
//
// Handles: a directory that gave its handle up has read the rest of its
// entries into memory first; if the walk later needs it to open a
// subdirectory, it is opened again, name by name from the nearest directory
// still open, and checked to be the same directory.
//
// Loops: where identities cost a call of their own (Windows), they are
// looked up only when an entry may lead back (a link), each directory's at
// most once.
//
// Ownership: a Walk and everything it holds belong to the thread that walks
// (the one calling FindFirst, FindNext and FindClose); only the jobs handed
// to read-ahead's workers cross to other threads, as read_request.h says.
#include "walk/directory_record.h"
#include "walk/enter_rule.h"
#include "walk/entry_order.h"
#include "walk/find.h"
#include "walk/handle_cache.h"
#include "walk/loop_table.h"
#include "walk/read_ahead_planner.h"

#include <memory>
#include <vector>

namespace enumeration {

class Walk {
public:
    Walk(NameEncoding names, const WalkOptions& walkOptions);
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // Opens the walk's root and reads its first batch: 0, or the system's error.
    int OpenRoot(const SysPath& path, std::unique_ptr<DirectoryRecord>& out);
    // Opens the subdirectory that outer's current entry names: 0 with out
    // ready to be listed; kFindNoMore with why set when the rule keeps it
    // out; kFindLoop with loopDepth set; or the system's error.
    int OpenSubdirectory(DirectoryRecord& outer, std::unique_ptr<DirectoryRecord>& out, Unentered& why,
                         int& loopDepth);

    // The walk has entered record and lists it from now on (its enumeration
    // was made); Leave when that ends, the deepest first.
    void Enter(DirectoryRecord& record);
    void Leave(DirectoryRecord& record);

    // Opens the file record's current entry names (OpenCurrentFile).
    int OpenFile(DirectoryRecord& record, OwnedFile& file);
    // The file's own stamp (OwnStampOfCurrentFile).
    bool OwnStamp(const DirectoryRecord& record, FileStamp& stamp) const;
    // The real name of record's current entry; false where it has none kept
    // (the walk was not asked to keep files' names).
    static bool CurrentRealName(const DirectoryRecord& record, SysString& name);

    // The next entry of record to hand out (its current one from now on):
    // null at the end, with status kFindNoMore or the error that ended it.
    const BatchEntry* NextEntry(DirectoryRecord& record, int& status);

private:
    bool NamesAreUtf8() const { return reading_.names == NameEncoding::kUtf8 || kNamesAreBytes; }
    int Open(const DirectoryAddress& address, CountedDirectory& out, FileIdentity& id, bool& identified);
    const SysDirectory* HandleOf(DirectoryRecord& record, int& error);
    void Identify(DirectoryRecord& record, const FileIdentity& id);
    void IdentifyPath();
    void ReleaseHandle(DirectoryRecord& record) { record.handle.Close(); }
    void ReadNextBatch(DirectoryRecord& record);
    void SubmitAhead();

    const WalkOptions options_;
    ReadOptions reading_;  // how every directory of the walk is read
    WalkStatistics* const stats_;
    HandleCache handles_;  // first: it outlives every handle it counts
    LoopTable loops_;
    EnterRule rule_;
    const EntryOrder order_;
    std::vector<DirectoryRecord*> stack_;  // the directories the walk is in, the root first
    SysString path_;                       // where opened by path: the deepest one's, with a separator
    // Last: its workers end before what they touch.
    ReadAheadPlanner planner_;
};

// Whether the record still needs its handle: to read on, for requests that
// open relative to it, or to open a subdirectory still to come, or, with
// opensFiles (files read for their content), its files.
// currentOpened: the subdirectory the current entry names, if any, is open.
bool NeedsHandle(const DirectoryRecord& record, bool currentOpened, bool opensFiles);

}  // namespace enumeration
