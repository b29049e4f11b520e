#include "read_ahead.h"

#include <cassert>
#include <chrono>
#include <functional>
#include <exception>
#include <system_error>
#include <utility>

bool AheadDirectory::WalkOrder::operator()(const std::shared_ptr<AheadDirectory>& a,
                                           const std::shared_ptr<AheadDirectory>& b) const {
    // Up to the same depth, then up to the directory both lie in: the
    // entries there decide, and an ancestor comes before what lies in it.
    // Each directory holds only its parent and its place, so no directory
    // costs memory for its depth.
    const AheadDirectory* x = a.get();
    const AheadDirectory* y = b.get();
    while (x->depth_ > y->depth_) x = x->parent_;
    while (y->depth_ > x->depth_) y = y->parent_;
    while (x != y && x->parent_ != y->parent_) {
        x = x->parent_;
        y = y->parent_;
    }
    if (x != y && x->ordinal_ != y->ordinal_) return x->ordinal_ < y->ordinal_;
    if (x != y) return std::less<const AheadDirectory*>()(x, y);  // two records of one place: kept apart
    return a->depth_ < b->depth_;
}

ReadAhead::ReadAhead(int workers, std::size_t maxDirectories, std::size_t maxBytes)
    : maxDirectories_(maxDirectories), maxBytes_(maxBytes) {
    workers_.reserve(static_cast<std::size_t>(workers));
    try {
        for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // No more threads to be had: fewer workers read ahead, and with none
        // the walk reads every directory itself.
    }
}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    workAvailable_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    for (Directories* directories : {&queue_, &read_, &left_})
        for (const std::shared_ptr<AheadDirectory>& directory : *directories) directory->DropEntries();
}

// Wake-ups are what read-ahead costs most on few cores, so every one is
// counted: Schedule and Claim wake one idle worker at most, a worker that
// finds more work wakes the next, the walk is woken only when it waits for the
// directory just read, and a full budget wakes its workers only once it has
// emptied to half.

void ReadAhead::Schedule(std::vector<std::shared_ptr<AheadDirectory>>& batch) {
    if (batch.empty()) return;
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!stopped_) {
            for (std::shared_ptr<AheadDirectory>& directory : batch) {
                directory->state_ = AheadDirectory::State::kQueued;
                queue_.insert(std::move(directory));
            }
            wake = idle_ > 0 && WorkAvailable();
        }
    }
    batch.clear();
    if (wake) workAvailable_.notify_one();
}

bool ReadAhead::WorkAvailable() const {
    return !stopped_ && pauses_ == 0 && !queue_.empty() && ahead_ < maxDirectories_ && bytes_ < maxBytes_;
}

namespace {

// How long the walk waits awake for a read in progress before it sleeps.
constexpr int kAwakeWaitMicroseconds = 50;

// A key to look a directory up by, owning nothing.
std::shared_ptr<AheadDirectory> Unowned(AheadDirectory& directory) {
    return std::shared_ptr<AheadDirectory>(std::shared_ptr<AheadDirectory>(), &directory);
}

}  // namespace

bool ReadAhead::Claim(AheadDirectory& directory) {
    using State = AheadDirectory::State;
    // A warm read takes microseconds, far less than falling asleep and being
    // woken: where every directory holds the next (a chain), the walk would
    // otherwise sleep once a level. So it first waits a moment awake.
    if (directory.state_.load(std::memory_order_acquire) == State::kReading) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kAwakeWaitMicroseconds);
        while (directory.state_.load(std::memory_order_acquire) == State::kReading &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (directory.state_ == State::kReading) {
        awaited_ = &directory;
        walkDone_.wait(lock, [&] { return directory.state_ != State::kReading; });
        awaited_ = nullptr;
    }
    // The set's reference is let go on the walk's thread; the walk still
    // holds the directory, so nothing is freed under the lock.
    std::shared_ptr<AheadDirectory> released;
    const State state = directory.state_.exchange(State::kClaimed);
    switch (state) {
    case State::kQueued:
        // Not started: the walk reads it now, as it would without read-ahead.
        if (auto found = queue_.find(Unowned(directory)); found != queue_.end())
            released = std::move(queue_.extract(found).value());
        return false;
    case State::kLeft:
        if (auto found = left_.find(Unowned(directory)); found != left_.end())
            released = std::move(left_.extract(found).value());
        return false;
    case State::kRead: {
        if (auto found = read_.find(Unowned(directory)); found != read_.end())
            released = std::move(read_.extract(found).value());
        const bool wasFull = ahead_ >= maxDirectories_ || bytes_ >= maxBytes_;
        --ahead_;
        bytes_ -= directory.bytes_;
        refilling_ = refilling_ || wasFull;
        const bool wake = refilling_ && idle_ > 0 && ahead_ <= maxDirectories_ / 2 && bytes_ <= maxBytes_ / 2 &&
                          WorkAvailable();
        if (wake) refilling_ = false;
        lock.unlock();
        if (wake) workAvailable_.notify_one();
        return true;
    }
    case State::kReading:
    case State::kClaimed:
        break;
    }
    return false;
}

ReadAhead::Pause::Pause(ReadAhead* readAhead) : readAhead_(readAhead) {
    if (!readAhead_) return;
    std::unique_lock<std::mutex> lock(readAhead_->mutex_);
    ++readAhead_->pauses_;
    readAhead_->walkDone_.wait(lock, [&] { return readAhead_->reading_ == 0; });
}

ReadAhead::Pause::~Pause() {
    if (!readAhead_) return;
    {
        const std::lock_guard<std::mutex> lock(readAhead_->mutex_);
        --readAhead_->pauses_;
    }
    readAhead_->workAvailable_.notify_all();
}

void ReadAhead::GiveUp() {
    const std::lock_guard<std::mutex> lock(mutex_);
    assert(pauses_ > 0 && reading_ == 0);
    stopped_ = true;
    // Under a pause no worker reads: every directory scheduled is queued,
    // read or left, and the walk will open each afresh when it comes to it.
    for (Directories* directories : {&queue_, &read_, &left_}) {
        for (const std::shared_ptr<AheadDirectory>& directory : *directories) {
            directory->Forget();
            directory->state_ = AheadDirectory::State::kLeft;
        }
    }
    read_.merge(queue_);
    left_.merge(read_);
    ahead_ = 0;
    bytes_ = 0;
}

void ReadAhead::Work() {
    using State = AheadDirectory::State;
    PrepareReadAheadThread();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!ending_ && !WorkAvailable()) {
            ++idle_;
            workAvailable_.wait(lock, [&] { return ending_ || WorkAvailable(); });
            --idle_;
        }
        if (ending_) return;
        // The queue's first is the directory the walk enters soonest. The
        // set's own node is carried through the read and put back into read_
        // or left_, so the worker allocates nothing under the lock and never
        // holds the last reference to a directory.
        Directories::node_type taken = queue_.extract(queue_.begin());
        AheadDirectory& directory = *taken.value();
        directory.state_ = State::kReading;
        ++ahead_;
        ++reading_;
        const bool more = idle_ > 0 && WorkAvailable();
        lock.unlock();
        if (more) workAvailable_.notify_one();

        AheadDirectory::ReadResult result;
        try {
            result = directory.ReadAheadOfWalk();
        } catch (const std::exception&) {
            // Out of memory, most likely. Its subdirectories may be queued
            // already, so read-ahead ends here; the walk reads this directory
            // and all to come itself, and meets the same fate or not. Its
            // descriptor stays open: other workers may be opening its
            // subdirectories relative to it.
            directory.DropEntries();
            lock.lock();
            stopped_ = true;
            lock.unlock();
            result = AheadDirectory::ReadResult();
        }

        lock.lock();
        --reading_;
        const bool awaited = awaited_ == &directory || (pauses_ > 0 && reading_ == 0);
        if (result.read) {
            directory.state_ = State::kRead;
            directory.bytes_ = result.bytes;
            bytes_ += result.bytes;
            read_.insert(std::move(taken));
        } else {
            directory.state_ = State::kLeft;
            --ahead_;  // holds nothing
            left_.insert(std::move(taken));
        }
        if (awaited) walkDone_.notify_all();
    }
}
