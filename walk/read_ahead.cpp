#include "walk/read_ahead.h"

#include "platform/fs/directory_source.h"

#include <cassert>
#include <chrono>
#include <system_error>

namespace {

// How long a claim waits awake for a read in progress before it sleeps, and
// a worker for work: only while reads are quicker than kQuickRun, as warm
// reads are. When they wait for the disk, the processor time spent awake is
// what the reads themselves need.
constexpr int kAwakeWaitMicroseconds = 20;
// A read running longer than this waits for the disk: another worker is
// woken for the reads queued behind it. A warm read takes a fraction of it.
constexpr std::chrono::microseconds kSlowRead(50);
constexpr std::chrono::nanoseconds kQuickRun(30000);

std::atomic<bool> holdClaimsUntilRun{false};  // the test hook

}  // namespace

void ReadAhead::HoldClaimsUntilRunForTesting(bool hold) { holdClaimsUntilRun.store(hold, std::memory_order_relaxed); }

ReadAhead::ReadAhead(int workers) : states_(static_cast<std::size_t>(workers > 0 ? workers : 0)) {
    workers_.reserve(states_.size());
    try {
        for (std::size_t i = 0; i < states_.size(); ++i) workers_.emplace_back([this, i] { Work(i); });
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

// Wake-ups and threads switching places are what read-ahead costs most on
// few cores. Reads queued are taken by the workers awake, one after another;
// a sleeping worker is woken only when none awake is free to take them: each
// is in a read that waits for the disk. So a warm walk keeps one worker
// busy, and a cold one as many as it has reads waiting. The walk is woken
// only for the job it waits for.

ReadAhead::Clock::duration ReadAhead::AwakeWait() const {
    const std::chrono::nanoseconds recent(recentRunNanoseconds_.load(std::memory_order_relaxed));
    return recent < kQuickRun ? Clock::duration(std::chrono::microseconds(kAwakeWaitMicroseconds)) : Clock::duration::zero();
}

bool ReadAhead::ShouldWakeOne(Clock::time_point now) const {
    if (idle_ == 0 || queue_.empty()) return false;
    for (const WorkerState& state : states_)
        if (!state.asleep && (state.runningSince == Clock::time_point::max() || now - state.runningSince < kSlowRead))
            return false;
    return true;
}

void ReadAhead::Submit(const std::vector<std::pair<ReadAheadJob*, ReadAheadOrder>>& jobs) {
    if (workers_.empty()) return;
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (jobs.empty() && queue_.empty()) return;
        for (const auto& [job, order] : jobs) {
            assert(job->state_ == ReadAheadJob::State::kIdle);
            job->state_ = ReadAheadJob::State::kQueued;
            job->runEnded_.store(false, std::memory_order_relaxed);
            job->order_ = order;
            const bool placed = queue_.emplace(order, job).second;
            assert(placed);
            (void)placed;
        }
        queued_.store(queue_.size(), std::memory_order_release);
        wake = ShouldWakeOne(Clock::now());
    }
    if (wake) workAvailable_.notify_one();
}

void ReadAhead::Reorder(ReadAheadJob& job, const ReadAheadOrder& order) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (job.state_ != ReadAheadJob::State::kQueued) return;
    queue_.erase(job.order_);
    job.order_ = order;
    queue_.emplace(order, &job);
}

void ReadAhead::TakeFinished(std::vector<ReadAheadJob*>& finished) {
    const std::lock_guard<std::mutex> lock(mutex_);
    finished.insert(finished.end(), ranUnclaimed_.begin(), ranUnclaimed_.end());
    ranUnclaimed_.clear();
}

bool ReadAhead::Claim(ReadAheadJob& job) {
    using State = ReadAheadJob::State;
    std::unique_lock<std::mutex> lock(mutex_);
    switch (job.state_) {
    case State::kIdle:
        return false;
    case State::kQueued:
        if (holdClaimsUntilRun.load(std::memory_order_relaxed)) {
            // Some worker takes it, as every queued job is taken in turn.
            workAvailable_.notify_all();
            awaited_ = &job;
            jobDone_.wait(lock, [&] { return job.state_ == State::kDone; });
            awaited_ = nullptr;
            break;
        }
        queue_.erase(job.order_);
        queued_.store(queue_.size(), std::memory_order_release);
        job.state_ = State::kIdle;
        return false;
    case State::kRunning:
        // A warm read takes microseconds, far less than falling asleep and
        // being woken: where the walk comes to each directory right after
        // submitting it (a chain), it would otherwise sleep once a level.
        lock.unlock();
        for (const auto until = Clock::now() + AwakeWait();
             !job.runEnded_.load(std::memory_order_acquire) && Clock::now() < until;)
            for (int i = 0; i < 32; ++i) std::atomic_signal_fence(std::memory_order_seq_cst);
        lock.lock();
        if (ShouldWakeOne(Clock::now())) workAvailable_.notify_one();
        awaited_ = &job;
        jobDone_.wait(lock, [&] { return job.state_ == State::kDone; });
        awaited_ = nullptr;
        break;
    case State::kDone:
        break;
    }
    job.state_ = State::kIdle;
    // Not taken yet: the walk has it now.
    for (auto at = ranUnclaimed_.begin(); at != ranUnclaimed_.end(); ++at) {
        if (*at != &job) continue;
        ranUnclaimed_.erase(at);
        break;
    }
    return true;
}

void ReadAhead::Work(std::size_t index) {
    using State = ReadAheadJob::State;
    PrepareReadAheadThread();
    WorkerState& me = states_[index];
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!ending_ && queue_.empty() && !spinning_ && AwakeWait().count() > 0) {
            // One worker at a time waits awake a moment for the next job, so
            // a walk that submits a few at a time wakes nobody.
            spinning_ = true;
            lock.unlock();
            for (const auto until = Clock::now() + AwakeWait();
                 queued_.load(std::memory_order_acquire) == 0 && Clock::now() < until;)
                for (int i = 0; i < 32; ++i) std::atomic_signal_fence(std::memory_order_seq_cst);
            lock.lock();
            spinning_ = false;
        }
        if (!ending_ && queue_.empty()) {
            ++idle_;
            me.asleep = true;
            workAvailable_.wait(lock, [&] { return ending_ || !queue_.empty(); });
            me.asleep = false;
            --idle_;
        }
        if (ending_) return;
        ReadAheadJob& job = *queue_.begin()->second;
        queue_.erase(queue_.begin());
        queued_.store(queue_.size(), std::memory_order_release);
        job.state_ = State::kRunning;
        me.runningSince = Clock::now();
        lock.unlock();

        job.Run();
        job.runEnded_.store(true, std::memory_order_release);

        lock.lock();
        const auto ran = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - me.runningSince);
        const auto recent = std::chrono::nanoseconds(recentRunNanoseconds_.load(std::memory_order_relaxed));
        recentRunNanoseconds_.store((recent + (ran - recent) / 8).count(), std::memory_order_relaxed);
        me.runningSince = Clock::time_point::max();
        job.state_ = State::kDone;
        ranUnclaimed_.push_back(&job);
        if (awaited_ == &job) jobDone_.notify_one();
    }
}
