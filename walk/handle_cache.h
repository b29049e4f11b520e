#pragma once
// The walk's open directory handles, counted in one place.
//
// Every open directory costs a descriptor (POSIX) or a search handle
// (Windows), and a deep tree needs one a level. The cache counts each handle
// the walk holds and each one promised to a read-ahead request, against a
// limit: the estimate the system gives (DirectoryHandleLimit), lowered to what
// was counted each time the system refuses one. Only HandleCache changes the
// count, through the two owning types below, so the count follows the
// handles whoever holds them.
//
// When the limit is reached or the system refuses, the least recently used
// level of the walk's path gives its handle up: in a depth-first walk that
// is the shallowest one open and not pinned. A level is pinned while it is
// the directory being listed, while it has requests in flight (on POSIX they
// open relative to it), and while the walk opens a directory relative to it.
// When no level is left to give up, read-ahead's requests are dropped (those
// being read are waited for), which frees their handles and unpins their
// parents; only then does an open fail for want of handles.
//
// Ownership: a HandleCache and everything counted by it belong to the walk's
// thread. A worker opens a request's directory as a plain SysDirectoryPtr
// under the request's Reservation, which the walk's thread holds; the walk
// adopts it into a CountedDirectory once it has the result back.
#include "platform/fs/directory_source.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace enumeration {

class HandleCache;

// An open directory, counted while it is open. The walk's thread's.
class CountedDirectory {
public:
    CountedDirectory() = default;
    CountedDirectory(CountedDirectory&& other) noexcept { *this = std::move(other); }
    CountedDirectory& operator=(CountedDirectory&& other) noexcept;
    ~CountedDirectory() { Close(); }

    SysDirectory* get() const { return directory_.get(); }
    explicit operator bool() const { return directory_ != nullptr; }
    // Closes the directory and uncounts it; harmless when none is open.
    void Close() noexcept;

private:
    friend class HandleCache;
    SysDirectoryPtr directory_;
    HandleCache* cache_ = nullptr;
};

// One handle promised to a read-ahead request from its submission until the
// walk adopts the directory a worker opened under it, or drops it. The walk's
// thread's.
class Reservation {
public:
    Reservation() = default;
    Reservation(Reservation&& other) noexcept { *this = std::move(other); }
    Reservation& operator=(Reservation&& other) noexcept;
    ~Reservation() { Release(); }

    explicit operator bool() const { return cache_ != nullptr; }
    void Release() noexcept;

private:
    friend class HandleCache;
    HandleCache* cache_ = nullptr;
};

// A level of the walk's path, whose handle the cache may give up unless it
// is pinned.
class CachedLevel {
public:
    virtual ~CachedLevel() = default;
    CountedDirectory handle;

    void Pin() { ++pins_; }
    void Unpin() { --pins_; }
    bool Pinned() const { return pins_ != 0; }

private:
    friend class HandleCache;
    // Right before the handle is given up: takes in what the directory still
    // holds that the walk will want (the rest of its entries).
    virtual void BeforeGiveUp() = 0;
    int pins_ = 0;
};

class HandleCache {
public:
    explicit HandleCache(std::size_t limit) : limit_(limit) {}
    HandleCache(const HandleCache&) = delete;
    HandleCache& operator=(const HandleCache&) = delete;

    // Whether a request may have a handle promised: one is always left for
    // the walk's own next open.
    bool RoomForRequest() const { return count_ + 1 < limit_; }
    Reservation Reserve();
    // The directory a worker opened under the reservation, now counted as open.
    void Adopt(Reservation& reservation, SysDirectoryPtr directory, CountedDirectory& into);

    // The walk's path, the root first: the levels whose handles may be given up.
    void Enter(CachedLevel& level) { levels_.push_back(&level); }
    void Leave() { levels_.pop_back(); }

    // Opens a directory for the walk's thread. While the limit is reached, or
    // the system refuses for want of handles, it frees one: an unpinned
    // level's, or else through freeRequests (which drops read-ahead's
    // requests, waiting for those being read, and says whether there were
    // any). Fails only when nothing is left to free.
    int Open(const DirectoryAddress& address, const ReadOptions& options, CountedDirectory& out,
             FileIdentity& identity, bool& identified, const std::function<bool()>& freeRequests);

    std::size_t Count() const { return count_; }

private:
    friend class CountedDirectory;
    friend class Reservation;
    bool GiveUpOne();
    bool FreeOne(const std::function<bool()>& freeRequests);
    // The one place the count changes.
    void Increment() { ++count_; }
    void Decrement() noexcept { --count_; }

    std::size_t count_ = 0;  // open handles and reservations
    std::size_t limit_;
    std::vector<CachedLevel*> levels_;
};

}  // namespace enumeration
