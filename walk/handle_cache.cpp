// The walk's handle cache: counting, giving up, opening.
#include "walk/handle_cache.h"

#include <cassert>
#include <utility>

namespace enumeration {

CountedDirectory& CountedDirectory::operator=(CountedDirectory&& other) noexcept {
    if (this != &other) {
        Close();
        directory_ = std::move(other.directory_);
        cache_ = std::exchange(other.cache_, nullptr);
    }
    return *this;
}

void CountedDirectory::Close() noexcept {
    if (!directory_) return;
    directory_.reset();
    std::exchange(cache_, nullptr)->Decrement();
}

Reservation& Reservation::operator=(Reservation&& other) noexcept {
    if (this != &other) {
        Release();
        cache_ = std::exchange(other.cache_, nullptr);
    }
    return *this;
}

void Reservation::Release() noexcept {
    if (cache_) std::exchange(cache_, nullptr)->Decrement();
}

Reservation HandleCache::Reserve() {
    Reservation reservation;
    reservation.cache_ = this;
    Increment();
    return reservation;
}

void HandleCache::Adopt(Reservation& reservation, SysDirectoryPtr directory, CountedDirectory& into) {
    assert(reservation.cache_ == this && !into);
    if (!directory) return;  // Released with the reservation.
    into.directory_ = std::move(directory);
    into.cache_ = std::exchange(reservation.cache_, nullptr);
}

int HandleCache::Open(const DirectoryAddress& address, const ReadOptions& options, CountedDirectory& out,
                      FileIdentity& identity, bool& identified, const std::function<bool()>& freeRequests) {
    while (count_ >= limit_ && FreeOne(freeRequests)) {
    }
    for (;;) {
        SysDirectoryPtr opened;
        const int error = OpenDirectory(address, options, opened, identity, identified);
        if (error == 0) {
            out.Close();
            out.directory_ = std::move(opened);
            out.cache_ = this;
            Increment();
            return 0;
        }
        if (!IsOutOfHandles(error)) return error;
        // The system has fewer than the limit supposed: that is the limit
        // from now on, and requests get none until handles are given back.
        limit_ = count_ > 1 ? count_ : 1;
        if (!FreeOne(freeRequests)) return error;
    }
}

bool HandleCache::FreeOne(const std::function<bool()>& freeRequests) {
    if (GiveUpOne()) return true;
    // Requests pin their parents and hold handles of their own, or will:
    // without them every level is free to give its handle up.
    if (!freeRequests()) return false;
    GiveUpOne();
    return true;
}

// The shallowest level open and not pinned gives its handle up. False when
// there is none.
bool HandleCache::GiveUpOne() {
    for (CachedLevel* level : levels_) {
        if (!level->handle || level->Pinned()) continue;
        level->BeforeGiveUp();
        level->handle.Close();
        return true;
    }
    return false;
}

}  // namespace enumeration
