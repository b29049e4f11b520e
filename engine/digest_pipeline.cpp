#include "digest_pipeline.h"

#include "platform/hash/file_reading.h"
#include "platform/hash/file_stamp.h"
#include "platform/hash/rotational.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

namespace {

// Entries (directories, links, files) waiting behind a file still being
// read, before the walk waits for it: a few hundred kilobytes at most.
constexpr std::size_t kMostWaiting = 4096;
constexpr auto kWaitingCallInterval = std::chrono::milliseconds(100);
// How much of the next file the system is asked to read ahead while the one
// before it is hashed: the whole of most files, a start for large ones (the
// system's own read-ahead takes over from there).
constexpr std::uint64_t kAdvisedBytes = std::uint64_t{4} << 20;
// Workers taking turns to read share this much buffer, at least two chunks
// each: a file up to its worker's share is read whole while the others hash.
constexpr std::size_t kTurnTakingBufferChunks = 4;

}  // namespace

int DefaultHashingWorkers() {
    const unsigned processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : static_cast<int>(processors);
}

// Made on the walk's thread before its thread starts; from then on every
// field is that thread's alone.
struct DigestPipeline::Worker {
    explicit Worker(std::size_t chunks) : buffer(DefaultHashBufferSize, chunks) {}
    HashBuffer buffer;
    std::unique_ptr<Digest> sha256;
    std::unique_ptr<Digest> xxh128;
    std::vector<Digest*> all;
    std::uint64_t counted = 0;  // of the file being read, added to the run's counter
    std::uint64_t ticket = 0;   // of the file being read, taking turns
    std::thread thread;
};

DigestPipeline::DigestPipeline(const WalkOptions& options, std::atomic<bool>& stop, Output output)
    : options_(options), stop_(stop), output_(std::move(output)) {}

DigestPipeline::~DigestPipeline() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        // Nothing will be told any more: whatever is being read is given up.
        if (!waiting_.empty()) stop_ = true;
    }
    workToTake_.notify_all();
    // A worker whose thread never started (its digest, or the thread, was
    // refused) has none to wait for.
    for (auto& worker : workers_)
        if (worker->thread.joinable()) worker->thread.join();
}

// The workers start with the first file, whose device decides how many read
// side by side; each gets its digests made here, where a library's refusal
// can be passed on.
void DigestPipeline::StartWorkers(NativeFile first) {
    int count = options_.hashingWorkers;
    if (count <= 0) {
        takingTurns_ = options_.hooks && options_.hooks->rotationalDevice ? options_.hooks->rotationalDevice(first)
                                                                           : IsOnRotationalDevice(first);
        count = DefaultHashingWorkers();
    }
    // Taking turns, one file is read at a time.
    if (options_.statistics) options_.statistics->contentReaders = takingTurns_ ? 1 : count;
    const std::size_t chunks =
        takingTurns_ ? std::max<std::size_t>(2, kTurnTakingBufferChunks / static_cast<std::size_t>(count)) : 1;
    jobs_ = std::vector<Job>(static_cast<std::size_t>(count) * static_cast<std::size_t>(kFilesInFlightPerWorker));
    for (int i = static_cast<int>(jobs_.size()) - 1; i >= 0; --i) freeJobs_.push_back(i);
    for (int i = 0; i < count; ++i) {
        auto worker = std::make_unique<Worker>(chunks);
        if (options_.sha256) worker->all.push_back((worker->sha256 = MakeDigest(DigestKind::Sha256)).get());
        if (options_.xxh128) worker->all.push_back((worker->xxh128 = MakeDigest(DigestKind::Xxh128)).get());
        workers_.push_back(std::move(worker));
    }
    for (auto& worker : workers_) {
        Worker& own = *worker;
        own.thread = std::thread([this, &own] { Work(own); });
    }
}

void DigestPipeline::Work(Worker& worker) {
    HashOptions hashing;
    hashing.stop = &stop_;
    const std::function<void(std::uint64_t)>* hook =
        options_.hooks && options_.hooks->afterContentRead ? &options_.hooks->afterContentRead : nullptr;
    std::atomic<std::uint64_t>* counter = options_.contentBytesRead;
    hashing.afterRead = [this, &worker, hook, counter](std::uint64_t bytesSoFar) {
        // The file's first bytes are in: the disk may go on to the next
        // file's while this one is hashed.
        if (worker.counted == 0) AdviseNextFile();
        if (counter) counter->fetch_add(bytesSoFar - worker.counted, std::memory_order_relaxed);
        worker.counted = bytesSoFar;
        if (hook) (*hook)(bytesSoFar);
    };
    if (takingTurns_) {
        hashing.beforeFirstRead = [this, &worker](std::uint64_t size) {
            if (size <= worker.buffer.Size()) return;
            if (options_.hooks && options_.hooks->beforeReadTurn) options_.hooks->beforeReadTurn();
            WaitForReadTurn(worker.ticket);
        };
        hashing.readingEnded = [this, &worker] { ReadingOver(worker.ticket); };
    }
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        workToTake_.wait(lock, [this] { return closing_ || !toTake_.empty(); });
        if (toTake_.empty()) return;
        Job& job = jobs_[static_cast<std::size_t>(toTake_.front())];
        toTake_.pop_front();
        if (takingTurns_) worker.ticket = nextTicket_++;
        lock.unlock();
        worker.counted = 0;
        try {
            job.result = HashOpenFile(job.file.Get(), worker.buffer, worker.all, hashing);
            if (job.result.outcome == HashOutcome::Hashed) {
                if (worker.sha256) job.digests.sha256 = worker.sha256->Finish();
                if (worker.xxh128) job.digests.xxh128 = worker.xxh128->Finish();
            }
        } catch (...) {
            job.failure = std::current_exception();
            for (Digest* digest : worker.all) digest->Reset();
        }
        job.file = OwnedFile();
        lock.lock();
        job.done = true;
        jobDone_.notify_all();
    }
}

// Jobs are taken in the listing's order and each takes its ticket then, so
// the job whose turn it is always has its worker, whose reading goes on or
// needs no turn: no turn is waited for by nobody.
void DigestPipeline::WaitForReadTurn(std::uint64_t ticket) {
    std::unique_lock<std::mutex> lock(mutex_);
    turnPassed_.wait(lock, [this, ticket] { return readTurn_ == ticket; });
}

void DigestPipeline::ReadingOver(std::uint64_t ticket) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ticket != readTurn_) {
            const std::size_t ahead = static_cast<std::size_t>(ticket - readTurn_ - 1);
            if (overAhead_.size() <= ahead) overAhead_.resize(ahead + 1, false);
            overAhead_[ahead] = true;
            return;
        }
        ++readTurn_;
        while (!overAhead_.empty() && overAhead_.front()) {
            overAhead_.pop_front();
            ++readTurn_;
        }
        if (!overAhead_.empty()) overAhead_.pop_front();
    }
    turnPassed_.notify_all();
}

// Under the lock: the file first in line is nobody's to close until taken.
void DigestPipeline::AdviseNextFile() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!toTake_.empty()) AdviseWillNeed(jobs_[static_cast<std::size_t>(toTake_.front())].file.Get(), kAdvisedBytes);
}

DigestPipeline::Waiting DigestPipeline::Entry(Waiting::Kind kind, const AnsiString& name, const EntryDetails& details) {
    Waiting entry;
    entry.kind = kind;
    entry.name = name;
    entry.details = details;
    return entry;
}

void DigestPipeline::EnterDirectory(const AnsiString& name, const EntryDetails& details) {
    Queue(Entry(Waiting::Kind::kEnter, name, details));
}

void DigestPipeline::Other(const AnsiString& name, const EntryDetails& details) {
    Waiting entry = Entry(Waiting::Kind::kFile, name, details);
    if (details.target) entry.target = *details.target;
    Queue(std::move(entry));
}

void DigestPipeline::Reused(const AnsiString& name, const EntryDetails& details, const FileDigests& digests,
                            const ContentStamp& stamp) {
    Waiting entry = Entry(Waiting::Kind::kFile, name, details);
    entry.reused = entry.stamped = true;
    entry.digests = digests;
    entry.stamp = stamp;
    Queue(std::move(entry));
}

void DigestPipeline::LeaveDirectory(const AnsiString& name) { Queue(Entry(Waiting::Kind::kLeave, name, {})); }

void DigestPipeline::ProblemFound(const Problem& problem) {
    Waiting entry = Entry(Waiting::Kind::kProblem, {}, {});
    entry.problem = problem;
    Queue(std::move(entry));
}

void DigestPipeline::File(const AnsiString& name, const EntryDetails& details, OwnedFile file, int openError,
                          Problem where, std::uint64_t counted) {
    Waiting entry = Entry(Waiting::Kind::kFile, name, details);
    entry.problem = std::move(where);
    entry.openError = openError;
    entry.content = true;
    entry.counted = counted;
    if (file.IsOpen() && !stopped_) {
        // The stamp of the file whose content is read, from the open file
        // itself, before the reading: a later run takes the digests only
        // for this very file, unchanged since. The reading time is taken
        // before the stamp, so it is never later than the stamp's look: a
        // write after the stamp, in a later second, could keep the stamp's
        // time on a file system of whole seconds, and a later reading time
        // would pass it as older than the reading.
        entry.stamp.hashedAt = static_cast<std::int64_t>(std::time(nullptr));
        entry.stamped = StampOfOpenFile(file.Get(), entry.stamp.file);
        if (workers_.empty()) StartWorkers(file.Get());
        while (freeJobs_.empty()) TellFront(true);
        entry.job = freeJobs_.back();
        freeJobs_.pop_back();
        Job& job = jobs_[static_cast<std::size_t>(entry.job)];
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job.file = std::move(file);
            job.done = false;
            job.failure = nullptr;
            job.digests = FileDigests();
            job.result = HashResult();
            toTake_.push_back(entry.job);
        }
        workToTake_.notify_one();
    }
    Queue(std::move(entry));
}

// An entry is told at once when nothing waits before it; else it waits in
// turn, and the walk waits while too many do.
void DigestPipeline::Queue(Waiting&& entry) {
    if (waiting_.empty() && entry.job < 0) {
        Tell(entry);
        return;
    }
    waiting_.push_back(std::move(entry));
    TellReady();
    while (waiting_.size() >= kMostWaiting) TellFront(true);
}

void DigestPipeline::TellReady() {
    while (!waiting_.empty() && TellFront(false)) {
    }
}

bool DigestPipeline::TellFront(bool wait) {
    Waiting& front = waiting_.front();
    if (front.job >= 0) {
        Job& job = jobs_[static_cast<std::size_t>(front.job)];
        std::unique_lock<std::mutex> lock(mutex_);
        while (!job.done) {
            if (!wait) return false;
            if (!jobDone_.wait_for(lock, kWaitingCallInterval, [&job] { return job.done; }) && output_.whileWaiting) {
                lock.unlock();
                output_.whileWaiting();
                lock.lock();
            }
        }
        lock.unlock();
        const int slot = front.job;
        if (job.failure) {
            const std::exception_ptr failure = job.failure;
            job.failure = nullptr;
            freeJobs_.push_back(slot);
            waiting_.pop_front();
            std::rethrow_exception(failure);
        }
        TellFile(front, job.digests, &job.result);
        freeJobs_.push_back(slot);
    } else {
        Tell(front);
    }
    waiting_.pop_front();
    return true;
}

void DigestPipeline::Tell(Waiting& entry) {
    switch (entry.kind) {
    case Waiting::Kind::kEnter:
        output_.form.EnterDirectory(entry.name, entry.details);
        break;
    case Waiting::Kind::kFile:
        if (entry.details.target) entry.details.target = &entry.target;
        TellFile(entry, entry.reused ? entry.digests : none_, nullptr);
        break;
    case Waiting::Kind::kLeave:
        output_.form.LeaveDirectory(entry.name);
        break;
    case Waiting::Kind::kProblem:
        output_.report(entry.problem);
        break;
    }
}

// A file's line in its turn, with the digests its reading gave (result null:
// it was not read). After a stop only what was read whole is told: the file
// whose reading the stop cut short keeps its line, nothing after it does.
void DigestPipeline::TellFile(Waiting& entry, FileDigests& digests, const HashResult* result) {
    const bool read = result != nullptr;
    const bool hashed = read && result->outcome == HashOutcome::Hashed;
    if (stopped_ && entry.content && !hashed) {
        // Not listed after all: the run's counts hold only what is.
        if (options_.statistics) {
            --options_.statistics->filesListed;
            options_.statistics->bytesListed -= entry.counted;
        }
        return;
    }
    if (entry.openError != 0) {
        entry.problem.kind = ProblemKind::kUnreadableContent;
        entry.problem.error = SystemCodeError(entry.openError);
        output_.report(entry.problem);
    } else if (read && result->outcome == HashOutcome::ReadFailed) {
        entry.problem.kind = ProblemKind::kUnreadableContent;
        entry.problem.error = SystemCodeError(result->error);
        output_.report(entry.problem);
    } else if (read && result->outcome == HashOutcome::Changed) {
        entry.problem.kind = ProblemKind::kChangedWhileRead;
        output_.report(entry.problem);
    }
    if (entry.content) entry.details.digests = hashed ? &digests : &none_;
    if (entry.reused) entry.details.digests = &digests;
    if (entry.stamped && (hashed || entry.reused)) entry.details.stamp = &entry.stamp;
    output_.form.File(entry.name, entry.details);
    if (read && result->outcome == HashOutcome::Stopped) stopped_ = true;
}

void DigestPipeline::TellAll() {
    while (!waiting_.empty()) TellFront(true);
}

bool DigestPipeline::CloseFilesInFlight() {
    const bool any = freeJobs_.size() < jobs_.size();
    TellAll();
    return any;
}

void DigestPipeline::Finish(bool stopping) {
    if (stopping) stop_ = true;
    TellAll();
}
