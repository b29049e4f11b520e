#pragma once
// Reading directories ahead of a walk, on worker threads.
//
// A walk lists one directory at a time and, on a cold cache, waits for the
// disk at every one of them. Read-ahead keeps several reads in flight: each
// subdirectory is scheduled as soon as an enumeration meets its entry, and
// worker threads open the scheduled directories and read their first
// entries, always taking the one the walk will enter soonest (the queue is
// ordered as the walk goes: depth first, entries in the order read). When
// the walk comes to a directory it claims it: a directory read ahead is
// continued from what the worker read, one not yet started is opened by the
// walk itself, as it would be without read-ahead, and one being read is
// waited for. Either way the walk sees the same entries in the same order.
//
// A fixed budget bounds the work ahead: so many directories read and not yet
// claimed, so many bytes of their entries. Workers read only the first batch
// of a directory; the walk reads the rest as it goes, so a huge directory is
// never held whole.
//
// Each platform's enumeration derives its directories from AheadDirectory
// and says how a worker reads one.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// A directory the walk will list, as the read-ahead queues it.
class AheadDirectory {
public:
    // parent is the directory whose entry this one is, null at the walk's
    // root; it must outlive this one (the platforms' directories hold their
    // parent). ordinal is that entry's place among its parent's entries.
    AheadDirectory(const AheadDirectory* parent, std::uint32_t ordinal)
        : parent_(parent), ordinal_(ordinal), depth_(parent ? parent->depth_ + 1 : 0) {}
    virtual ~AheadDirectory() = default;
    AheadDirectory(const AheadDirectory&) = delete;
    AheadDirectory& operator=(const AheadDirectory&) = delete;

    // Directories down from the walk's root (0).
    int Depth() const { return depth_; }
    // The place among its parent's entries.
    std::uint32_t Ordinal() const { return ordinal_; }

    // What a worker's read came to: the bytes now held for the entries read,
    // or left to the walk, which opens the directory itself (it could not be
    // opened here, leads back up the tree, or the descriptors ran short).
    struct ReadResult {
        bool read = false;
        std::size_t bytes = 0;
    };
    // Opens the directory and reads its first entries, on a worker thread,
    // scheduling the subdirectories among them.
    virtual ReadResult ReadAheadOfWalk() = 0;
    // Lets go of the entries held, and with them the subdirectories they
    // name, which refer back to this one: called when the walk is done with
    // the directory, or read-ahead ends before the walk came to it.
    virtual void DropEntries() = 0;
    // Lets go of all a read ahead of the walk holds (entries, the open
    // directory): the walk will read the directory afresh itself.
    virtual void Forget() = 0;

private:
    friend class ReadAhead;
    // The order the walk enters directories in: depth first, a parent
    // before its subdirectories, those in the order of their entries.
    struct WalkOrder {
        bool operator()(const std::shared_ptr<AheadDirectory>& a, const std::shared_ptr<AheadDirectory>& b) const;
    };
    enum class State { kQueued, kReading, kRead, kLeft, kClaimed };

    const AheadDirectory* const parent_;
    const std::uint32_t ordinal_;
    const int depth_;
    // Changed under the read-ahead's lock; read without it only by the
    // walk's short wait for a read about to end.
    std::atomic<State> state_{State::kClaimed};  // until scheduled
    std::size_t bytes_ = 0;
};

class ReadAhead {
public:
    // workers threads, with at most maxDirectories read and not yet claimed,
    // holding at most about maxBytes.
    ReadAhead(int workers, std::size_t maxDirectories, std::size_t maxBytes);
    // Ends the workers as soon as each is done with the read it is in; the
    // queue is dropped, not drained.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Queues directories the walk will enter; empties batch.
    void Schedule(std::vector<std::shared_ptr<AheadDirectory>>& batch);

    // The walk has come to directory, which was scheduled: true when a worker
    // read it (its entries wait), false when the walk is to open and read it
    // itself. Waits while a worker is reading it.
    bool Claim(AheadDirectory& directory);

    // Keeps the workers off the file system while it lives: no read is in
    // progress, none starts. The walk holds one while it gives up or reopens
    // descriptors the workers may open directories relative to.
    class Pause {
    public:
        explicit Pause(ReadAhead* readAhead);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        ReadAhead* readAhead_;
    };

    // Ends read-ahead for the rest of the walk and lets go of every
    // directory read ahead, and so of their descriptors: the walk reads each
    // itself from here on. For a walk out of descriptors; only under a Pause.
    void GiveUp();

private:
    using Directories = std::set<std::shared_ptr<AheadDirectory>, AheadDirectory::WalkOrder>;

    void Work();
    bool WorkAvailable() const;  // with the lock held

    const std::size_t maxDirectories_;
    const std::size_t maxBytes_;
    std::mutex mutex_;
    std::condition_variable workAvailable_;  // workers wait here
    std::condition_variable walkDone_;       // the walk waits here, for a read or a pause
    // Each directory is in one of these from Schedule until the walk claims
    // it, so a worker never holds the last reference to one.
    Directories queue_;  // scheduled, not started
    Directories read_;   // read, not yet claimed
    Directories left_;   // left to the walk, not yet claimed
    std::size_t ahead_ = 0;  // directories being read or read, not yet claimed
    std::size_t bytes_ = 0;  // held by those read
    std::size_t reading_ = 0;
    std::size_t idle_ = 0;   // workers waiting for work
    const AheadDirectory* awaited_ = nullptr;  // what the walk waits for
    bool refilling_ = false; // the budget was full: workers wake when half of it is free
    bool stopped_ = false;   // read-ahead has ended early: nothing more is scheduled or read
    int pauses_ = 0;
    bool ending_ = false;
    std::vector<std::thread> workers_;
};

// Called first on each worker thread: on POSIX it keeps the stop signals
// for the walk's own thread. Each platform twin defines it.
void PrepareReadAheadThread();
