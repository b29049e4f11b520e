#include "read_ahead.h"

#include "directory_source.h"

#include <cassert>
#include <system_error>

ReadAhead::ReadAhead(int workers) {
    workers_.reserve(static_cast<std::size_t>(workers > 0 ? workers : 0));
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
        assert(queue_.empty());
        ending_ = true;
    }
    workAvailable_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

// Wake-ups are what read-ahead costs most on few cores: Submit wakes one idle
// worker, a worker that finds more queued wakes the next, and the walk is
// woken only for the job it waits for.

void ReadAhead::Submit(const std::vector<std::pair<ReadAheadJob*, int>>& jobs) {
    if (jobs.empty() || workers_.empty()) return;
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [job, depth] : jobs) {
            assert(job->state_ == ReadAheadJob::State::kIdle);
            job->state_ = ReadAheadJob::State::kQueued;
            job->key_ = {-depth, submitted_++};
            queue_.emplace(job->key_, job);
        }
        wake = idle_ > 0;
    }
    if (wake) workAvailable_.notify_one();
}

bool ReadAhead::Claim(ReadAheadJob& job) {
    using State = ReadAheadJob::State;
    std::unique_lock<std::mutex> lock(mutex_);
    switch (job.state_) {
    case State::kIdle:
        return false;
    case State::kQueued:
        queue_.erase(job.key_);
        job.state_ = State::kIdle;
        return false;
    case State::kRunning:
        awaited_ = &job;
        jobDone_.wait(lock, [&] { return job.state_ == State::kDone; });
        awaited_ = nullptr;
        break;
    case State::kDone:
        break;
    }
    job.state_ = State::kIdle;
    return true;
}

void ReadAhead::Work() {
    using State = ReadAheadJob::State;
    PrepareReadAheadThread();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!ending_ && queue_.empty()) {
            ++idle_;
            workAvailable_.wait(lock, [&] { return ending_ || !queue_.empty(); });
            --idle_;
        }
        if (ending_) return;
        ReadAheadJob& job = *queue_.begin()->second;
        queue_.erase(queue_.begin());
        job.state_ = State::kRunning;
        const bool more = idle_ > 0 && !queue_.empty();
        lock.unlock();
        if (more) workAvailable_.notify_one();

        job.Run();

        lock.lock();
        job.state_ = State::kDone;
        if (awaited_ == &job) jobDone_.notify_one();
    }
}
