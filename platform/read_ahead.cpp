#include "read_ahead.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

AheadDirectory::AheadDirectory(const AheadDirectory* parent, std::uint32_t ordinal) {
    if (parent) {
        key_.reserve(parent->key_.size() + 1);
        key_ = parent->key_;
        key_.push_back(ordinal);
    }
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
    for (Directories* directories : {&queue_, &read_})
        for (const std::shared_ptr<AheadDirectory>& directory : *directories) directory->DropEntries();
}

// Wake-ups are what read-ahead costs most on few cores, so every one is
// counted: Schedule and Claim wake one idle worker at most, a worker that
// finds more work wakes the next, the walk is woken only when it waits for the
// directory just read, and a full budget wakes its workers only once it has
// emptied to half.

void ReadAhead::Schedule(std::vector<std::shared_ptr<AheadDirectory>>& batch) {
    if (batch.empty()) return;
    bool wake;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (std::shared_ptr<AheadDirectory>& directory : batch) {
            directory->state_ = AheadDirectory::State::kQueued;
            queue_.insert(std::move(directory));
        }
        wake = idle_ > 0 && WorkAvailable();
    }
    batch.clear();
    if (wake) workAvailable_.notify_one();
}

bool ReadAhead::WorkAvailable() const {
    return pauses_ == 0 && !queue_.empty() && ahead_ < maxDirectories_ && bytes_ < maxBytes_;
}

namespace {

// A key to look a directory up by, owning nothing.
std::shared_ptr<AheadDirectory> Unowned(AheadDirectory& directory) {
    return std::shared_ptr<AheadDirectory>(std::shared_ptr<AheadDirectory>(), &directory);
}

}  // namespace

bool ReadAhead::Claim(AheadDirectory& directory) {
    using State = AheadDirectory::State;
    std::unique_lock<std::mutex> lock(mutex_);
    if (directory.state_ == State::kReading) {
        awaited_ = &directory;
        walkDone_.wait(lock, [&] { return directory.state_ != State::kReading; });
        awaited_ = nullptr;
    }
    const State state = std::exchange(directory.state_, State::kClaimed);
    switch (state) {
    case State::kQueued:
        // Not started: the walk reads it now, as it would without read-ahead.
        queue_.erase(Unowned(directory));
        return false;
    case State::kRead: {
        read_.erase(Unowned(directory));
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
    case State::kLeft:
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
        // The queue's first is the directory the walk enters soonest.
        std::shared_ptr<AheadDirectory> directory = std::move(queue_.extract(queue_.begin()).value());
        directory->state_ = State::kReading;
        ++ahead_;
        ++reading_;
        const bool more = idle_ > 0 && WorkAvailable();
        lock.unlock();
        if (more) workAvailable_.notify_one();

        AheadDirectory::ReadResult result;
        try {
            result = directory->ReadAheadOfWalk(*this);
        } catch (const std::exception&) {
            // Out of memory, most likely: the walk reads the directory itself
            // and meets the same fate, or not, in its own thread.
            result = AheadDirectory::ReadResult();
        }

        lock.lock();
        --reading_;
        const bool awaited = awaited_ == directory.get() || (pauses_ > 0 && reading_ == 0);
        if (result.read) {
            directory->state_ = State::kRead;
            directory->bytes_ = result.bytes;
            bytes_ += result.bytes;
            read_.insert(std::move(directory));
        } else {
            directory->state_ = State::kLeft;
            --ahead_;  // holds nothing
        }
        if (awaited) walkDone_.notify_all();
    }
}
