#pragma once
// The directory enumeration the walk uses: FindFirst, FindNext and FindClose
// over a search record, as the platform's class library names them.
//
// One portable walk (walk_state.h tells its model) over each system's
// directory source (platform/fs/directory_source.h, with a POSIX and a Win32
// twin). A subdirectory is opened from its parent's enumeration by the name
// the system gave, never by the 8-bit name the listing shows.
#include "platform/fs/entry_attributes.h"
#include "platform/fs/sys_path.h"
#include "platform/hash/file_stamp.h"
#include "platform/hash/native_file.h"
#include "platform/text/ansi_string.h"
#include "platform/text/name_encoding.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What FindFirst and FindNext return besides 0 (an entry was read) and the
// system's own error code (errno, or the Windows error), which is positive.
enum : int {
    kFindNoMore = kEntriesEnd,  // no (further) entry
    kFindLoop = -2,    // the directory is one already open higher up in the walk
    kFindTooDeep = -3, // the directory lies deeper than MaxDirectoryDepth()
};

// Why FindFirst gave kFindNoMore for a directory it did not enter because
// the walk's options keep it out (TSearchRec::NotEntered); kEntered for one
// it entered, empty or not.
enum class Unentered : int { kEntered, kDepthLimit, kOtherDevice };

struct FindState;  // one directory of a walk (find.cpp)
class ContentReuse;  // the caller's, never looked into by the walk

// One directory search: the current entry and the open enumeration behind it.
// The record owns its enumeration, so a record that goes out of scope releases
// it even if nobody called FindClose.
struct TSearchRec {
    TSearchRec();
    ~TSearchRec();
    TSearchRec(const TSearchRec&) = delete;
    TSearchRec& operator=(const TSearchRec&) = delete;

    AnsiString Name;  // the entry's long name in the walk's NameEncoding, no path
    int Attr = 0;     // the entry's attribute bits (faDirectory marks a directory)
    // After FindFirst returned kFindLoop: how many directories down from the
    // walk's root the directory lies that this one leads back to (0: the root).
    int LoopDepth = 0;
    // After FindFirst for a subdirectory returned kFindNoMore: whether the
    // options kept it from being entered, and which.
    Unentered NotEntered = Unentered::kEntered;
    // With links not followed (POSIX): the entry is a symbolic link, listed
    // as itself. With the walk's linkTargets, LinkTarget holds what it points
    // to, as the system gives it, or LinkError why it could not be read.
    bool IsLink = false;
    std::string LinkTarget;
    int LinkError = 0;
    // With the walk's details asked for: the entry's size in bytes (files),
    // its last-write time in seconds since 1970 (UTC), or why they could
    // not be read (DetailsError, the system's error code; 0 when read).
    std::uint64_t Size = 0;
    std::int64_t Modified = 0;
    int DetailsError = 0;
    // With the details read: the last-write time in nanoseconds since 1970,
    // and, where the same read told it (Identified), the entry's identity
    // (POSIX: device and inode; Windows: volume serial and file index).
    std::int64_t ModifiedNs = 0;
    bool Identified = false;
    std::uint64_t Volume = 0;
    std::uint64_t FileId = 0;

    // True for the "." and ".." entries, decided on the system's own name (a
    // look-alike such as two fullwidth dots is an ordinary directory).
    bool IsDotOrDotDot() const;

    std::unique_ptr<FindState> FindHandle;
};

// What a walk did, counted as it goes.
struct WalkStatistics {
    std::size_t directoriesOpened = 0;     // by the walk's own thread
    std::size_t directoriesReadAhead = 0;  // whose entries a read-ahead worker read
    // Counted by the listing's walk (engine/walk.cpp): what the listing holds.
    std::size_t directoriesListed = 0;     // below the root
    std::size_t filesListed = 0;
    std::uint64_t bytesListed = 0;         // the files' sizes, when sizes are read
    int contentReaders = 0;                // files read side by side for their digests
};

// For tests that must change the tree at an exact point of a walk.
struct WalkHooks {
    // Before the walk hands a batch's directories to read-ahead, and so
    // after it has read the entries of the directory it is entering and
    // before any of its subdirectories is opened, by the walk or a worker.
    std::function<void()> beforeSubmit;
    // Right before the walk's own thread opens a subdirectory by its name
    // relative to its parent (entering it, or opening it again after giving
    // its handle up; POSIX only, where directories open relative to their
    // parents), or a file for its content (OpenCurrentFile, both systems).
    std::function<void(const SysString& name)> beforeOpen;
    // Not the walk's: the listing calls it after each read of a file's
    // content (WalkOptions::sha256, xxh128), with the bytes read so far, on
    // the thread reading it.
    std::function<void(std::uint64_t bytesSoFar)> afterContentRead;
    // Not the walk's: in place of asking the system whether the first file
    // read for its digests lies on a spinning disk.
    std::function<bool(NativeFile file)> rotationalDevice;
    // Not the walk's: where files are read in turns, called by a reading
    // thread right before it waits for its file's turn to read.
    std::function<void()> beforeReadTurn;
};

// How a walk goes, beyond the description's own walk (every default is
// that walk).
struct WalkOptions {
    int readAheadWorkers = 0;                // threads reading ahead of the walk
    WalkStatistics* statistics = nullptr;    // kept up to date by the walk's thread
    // POSIX: enter symbolic links to directories (Windows always does). When
    // false, no link is ever entered, not even one put in a directory's
    // place between reading its name and opening it: that open fails.
    bool followLinks = true;
    bool oneFileSystem = false;              // list, but do not enter, directories on another device
    int maxDepth = 0;                        // > 0: directories this many levels down are listed, not entered
    bool sortByName = false;                 // each directory's entries by their real names' bytes or code units
    bool directoriesFirst = false;           // each directory's subdirectories before its files
    std::vector<std::string> ignore;         // entries whose whole name matches one of these (glob.h) are left out
    bool sizes = false;                      // each file's size is read (TSearchRec::Size)
    bool times = false;                      // each entry's last-write time is read (TSearchRec::Modified)
    // POSIX, links not followed: each link's target is read
    // (TSearchRec::LinkTarget) and its size is its own, as lstat gives it.
    // Costs one readlink a link, and nothing for other entries.
    bool linkTargets = false;
    // Each entry's details are read, written or not (its size, nanosecond
    // time and identity tell whether a file's content is the one read
    // before): what the caller uses reuse for.
    bool stamps = false;
    // Not the walk's: digests of an earlier listing the caller may take
    // instead of reading a file again (engine/content_reuse.h); null for none.
    const ContentReuse* reuse = nullptr;
    // Each file's content is to be read for these digests (the caller
    // opens it with OpenCurrentFile): the walk keeps every entry's real name
    // and, on POSIX, its directory open while it hands its files out.
    bool sha256 = false;
    bool xxh128 = false;
    bool ReadsContents() const { return sha256 || xxh128; }
    // Threads reading files' content; 0: as many as there are processors,
    // or one where the first file read lies on a spinning disk.
    int hashingWorkers = 0;
    // When given, the bytes of content read so far, added to as they are
    // read (for a progress line on another thread).
    std::atomic<std::uint64_t>* contentBytesRead = nullptr;
    // For tests that must change the tree at an exact point of a walk; null
    // in the programs. Called on the walk's thread.
    const WalkHooks* hooks = nullptr;
};

// Starts an enumeration of the directory at path, the root of a walk.
// Returns 0 with rec holding the first entry, kFindNoMore when there is
// none, or the system's error code when the directory cannot be read; the
// enumeration is released unless 0 is returned. attr is the search mask the
// class library's callers pass, faAnyFile: every entry is handed out.
// Names come in the given encoding, here and in every enumeration opened
// from this one, and the walk goes as the options say. With read-ahead
// workers, the subdirectories the walk will enter next are opened and read
// ahead of it; the entries handed out, and their order, are the same as
// without (a directory that changes in between is seen as it was read).
// Entries left out by the options are never handed out; a directory the
// options do not enter gives kFindNoMore, as an empty one does.
int FindFirst(const SysPath& path, int attr, TSearchRec& rec, NameEncoding names = NameEncoding::kAnsi,
              const WalkOptions& options = {});
// The same for the directory that parent's current entry names. parent must
// stay open while rec is, and enumerations of one walk are closed in the
// reverse order of their opening (as a recursive walk does). Returns
// kFindLoop, with rec.LoopDepth set, when that directory is the parent itself
// or one of its ancestors in the walk (a link back up the tree): it is not
// listed, so a loop is listed, not followed. A directory the options do not
// enter gives kFindNoMore with rec.NotEntered saying why, and one deeper than
// MaxDirectoryDepth() kFindTooDeep.
int FindFirst(TSearchRec& parent, int attr, TSearchRec& rec);
// Moves rec to the next entry: 0, kFindNoMore, or the system's error code.
int FindNext(TSearchRec& rec);
// Releases the enumeration; harmless when none is open.
void FindClose(TSearchRec& rec);
// Appends the system's own name of rec's current entry (UTF-16 on Windows,
// bytes on POSIX), which its Name may not hold whole (a name the 8-bit code
// page cannot spell), and returns true; false, appending nothing, where the
// walk did not keep it: it keeps directories' names, and files' only when
// it orders by them on Windows.
bool AppendRealName(const TSearchRec& rec, SysString& to);

// Opens the file that rec's current entry names to read its content, never
// trusting its name beyond the directory it was read from: relative to that
// open directory on POSIX (opened again, and checked to be the same, if it
// gave its handle up), following a final link only where the walk follows
// links (a name swapped for a link since it was read is refused, ELOOP); by
// its full real path on Windows, where the walk always follows links. 0 with file open, or the system's error code (one that is no
// regular file any more gives "invalid argument"). Needs a walk whose
// options read contents (WalkOptions::ReadsContents).
int OpenCurrentFile(TSearchRec& rec, OwnedFile& file);

// The stamp of the file rec's current entry names as the file itself tells
// it, where stamp holds what the walk's read of the directory told
// (OwnStampOfListedFile: on Windows the file is asked by its full real path,
// for its attributes alone; on POSIX that read was the file's own, and stamp
// stays). False where it cannot be told. Needs a walk whose options read
// contents, as OpenCurrentFile does.
bool OwnStampOfCurrentFile(const TSearchRec& rec, FileStamp& stamp);

// How many directories deep a recursive walk may go before its recursion
// could run out of stack: far deeper than any path the system can name on
// Windows; on POSIX, where depth has no limit, as deep as the stack allows.
int MaxDirectoryDepth();
