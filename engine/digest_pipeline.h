#pragma once
// Files' content read for their digests by worker threads while the walk goes
// on, the listing's order kept: what the walk tells the form waits here, in
// the order it was told, until every file before it has its digests. Memory
// stays bounded: a fixed number of files in flight, a fixed number of
// entries waiting, one read buffer a worker.
// On a spinning disk the files are read one at a time in the listing's order
// and hashed side by side: a worker waits for its file's turn to read, reads
// it into its buffer's chunks and passes the turn on before it hashes what
// it read, so the disk reads on while the processors hash. A file that one
// read takes whole is one request to the disk however it is timed: it waits
// for no turn (a turn a file would cost small files more than the reading),
// and its turn passes when every file before it has had its own.
//
// Thread ownership: a DigestPipeline belongs to the walk's thread, which
// alone queues entries, takes finished ones off the front and tells the form
// and the problems. The workers only read and hash: each takes the oldest
// file not yet taken (listing order) and owns that job (its open file, its
// digests and result) from taking it until it marks it done; the jobs'
// states and the queue of files to take are under mutex_, as is the hint a
// worker gives the system about the file first in line, and the turn to
// read (readTurn_ and nextTicket_; the ticket a worker takes with its job
// is its own). Each worker's buffer and digests are its own. The stop flag
// and the byte counter are atomics shared with whoever stops the run and
// whoever shows its progress.
#include "listing_form.h"
#include "problem.h"
#include "platform/hash/digest.h"
#include "platform/hash/hash_buffer.h"
#include "platform/hash/hash_file.h"
#include "walk/find.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How many threads read and hash files' content when the run does not say:
// one a processor. On a spinning disk they take turns to read (side by side
// the disk's head would seek between the files).
int DefaultHashingWorkers();

class DigestPipeline {
public:
    // Files opened and handed over a worker, not yet told: one being read,
    // the next ones waiting, so no worker waits on the walk.
    static constexpr int kFilesInFlightPerWorker = 4;

    // What the pipeline tells, in the walk's order, on the walk's thread.
    struct Output {
        ListingForm& form;
        std::function<void(const Problem&)> report;
        // Called at least ten times a second while the walk waits for a file
        // to be read (the progress line, the stop).
        std::function<void()> whileWaiting;
    };

    // options say which digests (sha256, xxh128), the number of workers
    // (hashingWorkers, reading side by side; 0: DefaultHashingWorkers, taking
    // turns to read where the first file's device is a spinning disk)
    // and the byte counter (contentBytesRead). stop ends every reading at its
    // next read.
    DigestPipeline(const WalkOptions& options, std::atomic<bool>& stop, Output output);
    // Gives every reading up and waits for the workers.
    ~DigestPipeline();
    DigestPipeline(const DigestPipeline&) = delete;
    DigestPipeline& operator=(const DigestPipeline&) = delete;

    void EnterDirectory(const AnsiString& name, const EntryDetails& details);
    // A file to list with its digests: file is open at its start, or not
    // open with openError the system's code. where names it for a problem
    // (path and realPath). details must not point at anything of its own
    // (a link is not read, and is told with Other). The walk has counted it
    // in its statistics, with counted bytes: a file a stop leaves out is
    // taken off them again.
    void File(const AnsiString& name, const EntryDetails& details, OwnedFile file, int openError, Problem where,
              std::uint64_t counted);
    // A file or link with nothing to read, in its turn.
    void Other(const AnsiString& name, const EntryDetails& details);
    // A file whose digests an earlier listing gave (not read): told with
    // them and the stamp they were taken for, in its turn.
    void Reused(const AnsiString& name, const EntryDetails& details, const FileDigests& digests,
                const ContentStamp& stamp);
    void LeaveDirectory(const AnsiString& name);
    void ProblemFound(const Problem& problem);

    // Tells everything still waiting, waiting for the files in flight;
    // stopping: their reading is given up first.
    void Finish(bool stopping);
    // Tells everything still waiting, so the files in flight are closed:
    // for a walk that ran out of descriptors. False when none was open.
    bool CloseFilesInFlight();
    // A file's reading was stopped: the walk is to end.
    bool Stopped() const { return stopped_; }
    // The threads reading content, once the first file was handed over.
    int Workers() const { return static_cast<int>(workers_.size()); }

private:
    struct Job {
        OwnedFile file;
        FileDigests digests;
        HashResult result;
        std::exception_ptr failure;  // a digest's own failure, passed on when told
        bool done = false;
    };
    struct Waiting {
        enum class Kind : unsigned char { kEnter, kFile, kLeave, kProblem } kind = Kind::kFile;
        AnsiString name;
        EntryDetails details;
        std::string target;  // what details.target pointed to
        Problem problem;     // kProblem; kFile: where, told when it has no digests
        int openError = 0;
        bool content = false;  // kFile: a file to be read for its digests
        bool reused = false;   // kFile: a file whose digests an earlier listing gave
        FileDigests digests;   // those digests
        bool stamped = false;  // kFile with content or reused: stamp is the file's
        ContentStamp stamp;
        std::uint64_t counted = 0;  // kFile with content: its bytes in the walk's statistics
        int job = -1;          // kFile handed to a worker: its slot in jobs_
    };
    struct Worker;

    static Waiting Entry(Waiting::Kind kind, const AnsiString& name, const EntryDetails& details);
    void StartWorkers(NativeFile first);
    void Work(Worker& worker);
    // Taking turns to read: the worker waits for its job's turn; the turn
    // passes on once the reading of its job and of every job before it is
    // over.
    void WaitForReadTurn(std::uint64_t ticket);
    void ReadingOver(std::uint64_t ticket);
    // Asks the system to start reading the file first in line to be taken.
    void AdviseNextFile();
    void Queue(Waiting&& entry);
    // Tells the front entry if it is ready or wait is set (waiting for its
    // file); false when it was not ready.
    bool TellFront(bool wait);
    void TellReady();
    void TellAll();
    void Tell(Waiting& entry);
    void TellFile(Waiting& entry, FileDigests& digests, const HashResult* result);

    const WalkOptions& options_;
    std::atomic<bool>& stop_;

    // The walk's thread's alone.
    Output output_;
    bool stopped_ = false;
    FileDigests none_;  // the digests of a file that has none
    std::deque<Waiting> waiting_;
    std::vector<int> freeJobs_;
    std::vector<std::unique_ptr<Worker>> workers_;

    // Shared with the workers, under mutex_ (each job's content belongs to
    // whoever holds it, as said above).
    std::mutex mutex_;
    std::condition_variable workToTake_;
    std::condition_variable jobDone_;
    std::vector<Job> jobs_;
    std::deque<int> toTake_;
    bool closing_ = false;
    bool takingTurns_ = false;  // set before the workers start
    std::uint64_t nextTicket_ = 0;
    std::uint64_t readTurn_ = 0;
    // Whether the reading of the jobs after readTurn_ is over (front: the
    // one after it): no more than the jobs in flight.
    std::deque<bool> overAhead_;
    std::condition_variable turnPassed_;
};
