#pragma once
// Worker threads that run the walk's read requests ahead of it.
//
// The walk owns the order: it alone makes requests, submits the next few
// directories it will enter and claims each when it comes to it. Workers only
// run what they are given (a few system calls) and hand the result back; they
// know nothing of the tree.
//
// Ownership:
// - Every job belongs to the walk's thread, which makes it, submits it and
//   claims it; the scheduler holds a pointer to it only while it is queued
//   or running.
// - From Submit until the end of its Run, a job's own fields belong to the
//   worker that runs it; after Claim returned, to the walk again. The
//   scheduler's lock orders the hand-over both ways.
// - The scheduler's fields are guarded by its mutex.
//
// Workers take the queued job of the deepest directory first, jobs of one
// depth in the order submitted. The walk submits only subdirectories of the
// directories it is in, each directory's in the order of its entries, so
// that is the order it will enter them in.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class ReadAheadJob {
public:
    virtual ~ReadAheadJob() = default;
    // Runs on a worker thread; must not throw.
    virtual void Run() noexcept = 0;

private:
    friend class ReadAhead;
    enum class State { kIdle, kQueued, kRunning, kDone };
    State state_ = State::kIdle;
    std::pair<int, std::uint64_t> key_;  // place in the queue while queued
};

class ReadAhead {
public:
    // Starts up to `workers` threads (fewer when the system gives no more).
    explicit ReadAhead(int workers);
    // Waits for the jobs running to end and the workers with them. Every
    // job submitted must have been claimed.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Threads started: with none, jobs are never run and every claim gives
    // the job back.
    int Workers() const { return static_cast<int>(workers_.size()); }

    // Queues jobs, each with the depth of its directory in the walk.
    void Submit(const std::vector<std::pair<ReadAheadJob*, int>>& jobs);

    // Takes a job back: true when it has run (waiting while it runs), false
    // when it had not started, and now never will: the walk does it itself.
    bool Claim(ReadAheadJob& job);

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable workAvailable_;  // workers wait here
    std::condition_variable jobDone_;        // the walk waits here, for awaited_
    std::map<std::pair<int, std::uint64_t>, ReadAheadJob*> queue_;  // by (-depth, submission)
    std::uint64_t submitted_ = 0;
    const ReadAheadJob* awaited_ = nullptr;
    int idle_ = 0;  // workers waiting for work
    bool ending_ = false;
    std::vector<std::thread> workers_;
};
