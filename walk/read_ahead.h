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
//   worker that runs it; once Claim or TakeFinished gave it back, to the walk
//   again, which may then free it. The scheduler's lock orders the hand-over
//   both ways.
// - The scheduler's fields are guarded by its mutex.
//
// Workers take the queued job that comes first in the order the walk gives
// them (read_ahead_planner.h).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Where a job stands in the queue: workers take the lowest first. The walk's
// planner makes these; the scheduler only compares them.
struct ReadAheadOrder {
    int rank = 0;
    std::uint64_t group = 0;
    std::uint64_t place = 0;
    bool operator<(const ReadAheadOrder& other) const {
        if (rank != other.rank) return rank < other.rank;
        if (group != other.group) return group < other.group;
        return place < other.place;
    }
};

class ReadAheadJob {
public:
    virtual ~ReadAheadJob() = default;
    // Runs on a worker thread; must not throw.
    virtual void Run() noexcept = 0;

private:
    friend class ReadAhead;
    enum class State { kIdle, kQueued, kRunning, kDone };
    State state_ = State::kIdle;
    ReadAheadOrder order_;  // its place in the queue while queued
    std::atomic<bool> runEnded_{false};   // its run has ended: for a claim's short wait awake
};

class ReadAhead {
public:
    // Starts up to `workers` threads (fewer when the system gives no more).
    explicit ReadAhead(int workers);
    // Waits for the jobs running to end and the workers with them. Every
    // job submitted must have been claimed or taken finished.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Threads started: with none, jobs are never run and every claim gives
    // the job back.
    int Workers() const { return static_cast<int>(workers_.size()); }

    // Queues jobs, each at its place in the order; no two jobs queued may
    // have the same. With none, only wakes a worker if the ones awake are all
    // held up.
    void Submit(const std::vector<std::pair<ReadAheadJob*, ReadAheadOrder>>& jobs);

    // Moves a job still queued to a new place; one already started is left.
    void Reorder(ReadAheadJob& job, const ReadAheadOrder& order);

    // Appends the jobs that have run since the last call and are not yet
    // claimed: they are the walk's from now on, as after a claim (which
    // still finds them run).
    void TakeFinished(std::vector<ReadAheadJob*>& finished);

    // Takes a job back: true when it has run (waiting while it runs), false
    // when it had not started, and now never will: the walk does it itself.
    bool Claim(ReadAheadJob& job);

    // Test hook, never set by the programs: while on, a claim of a job still
    // queued waits for a worker to run it instead of taking it back, so the
    // walk is held before each directory until the workers have read it. A
    // test can then count exactly what the workers read, however the machine
    // shares its time between threads. Off, it costs one relaxed load when
    // a claim finds its job still queued.
    static void HoldClaimsUntilRunForTesting(bool hold);

private:
    using Clock = std::chrono::steady_clock;
    // What one worker is doing, for deciding whether to wake another.
    struct WorkerState {
        bool asleep = false;
        Clock::time_point runningSince = Clock::time_point::max();  // max: between jobs
    };

    void Work(std::size_t index);
    bool ShouldWakeOne(Clock::time_point now) const;  // with the lock held
    Clock::duration AwakeWait() const;                // how long to wait awake, from recent runs

    std::mutex mutex_;
    std::condition_variable workAvailable_;  // workers wait here
    std::condition_variable jobDone_;        // the walk waits here, for awaited_
    std::map<ReadAheadOrder, ReadAheadJob*> queue_;
    std::vector<ReadAheadJob*> ranUnclaimed_;  // run, not yet taken or claimed
    const ReadAheadJob* awaited_ = nullptr;
    int idle_ = 0;  // workers waiting for work
    bool spinning_ = false;  // a worker waits awake for work
    std::atomic<std::size_t> queued_{0};  // queue_'s size, for the worker waiting awake
    std::atomic<std::int64_t> recentRunNanoseconds_{0};  // how long runs took of late, on average
    std::vector<WorkerState> states_;
    bool ending_ = false;
    std::vector<std::thread> workers_;
};
