// The read-ahead scheduler on its own, with fake reads that can be held,
// fail, or be taken back before they start.
#include "walk/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

// Holds the reads that wait on it until it is opened.
class Gate {
public:
    void Open() {
        const std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void Pass() {
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// What runs of fake reads did, in order.
struct RunLog {
    std::mutex mutex;
    std::vector<int> order;
};

class FakeRead final : public ReadAheadJob {
public:
    FakeRead(int id, RunLog& log) : id_(id), log_(log) {}

    void Run() noexcept override {
        started.store(true);
        if (gate) gate->Pass();
        if (delay.count() > 0) std::this_thread::sleep_for(delay);
        // What a directory that vanished or cannot be read gives.
        result = fails ? 5 : 0;
        ++runs;
        const std::lock_guard<std::mutex> lock(log_.mutex);
        log_.order.push_back(id_);
    }

    Gate* gate = nullptr;
    std::chrono::microseconds delay{0};
    bool fails = false;
    std::atomic<bool> started{false};
    // The worker's until claimed.
    int result = -1;
    int runs = 0;

private:
    const int id_;
    RunLog& log_;
};

ReadAheadOrder At(int rank, std::uint64_t group, std::uint64_t place = 0) { return {rank, group, place}; }

void WaitUntilStarted(const FakeRead& read) {
    while (!read.started.load()) std::this_thread::yield();
}

TEST(ReadAheadScheduler, ClaimWaitsForARunningReadAndSeesWhatItRead) {
    RunLog log;
    ReadAhead readAhead(2);
    FakeRead read(1, log);
    read.delay = std::chrono::milliseconds(30);
    read.fails = true;
    readAhead.Submit({{&read, At(0, 1)}});
    WaitUntilStarted(read);
    EXPECT_TRUE(readAhead.Claim(read));
    EXPECT_EQ(read.runs, 1);
    EXPECT_EQ(read.result, 5);
}

TEST(ReadAheadScheduler, AReadNotStartedIsTakenBackAndNeverRuns) {
    RunLog log;
    Gate gate;
    FakeRead busy(1, log), waiting(2, log);
    busy.gate = &gate;
    {
        ReadAhead readAhead(1);
        readAhead.Submit({{&busy, At(0, 1)}});
        WaitUntilStarted(busy);
        readAhead.Submit({{&waiting, At(0, 2)}});
        EXPECT_FALSE(readAhead.Claim(waiting));
        EXPECT_FALSE(readAhead.Claim(waiting)) << "a job taken back stays taken back";
        gate.Open();
        EXPECT_TRUE(readAhead.Claim(busy));
    }
    EXPECT_EQ(waiting.runs, 0);
    EXPECT_EQ(log.order, std::vector<int>{1});
}

// Reads queued run in the order given, a read moved runs at its new place,
// and what ran is handed over once, unless claimed first.
TEST(ReadAheadScheduler, ReadsRunInTheOrderGivenAndAreReportedOnceRun) {
    RunLog log;
    Gate gate;
    ReadAhead readAhead(1);
    FakeRead busy(0, log);
    busy.gate = &gate;
    readAhead.Submit({{&busy, At(-9, 0)}});
    WaitUntilStarted(busy);
    std::vector<std::unique_ptr<FakeRead>> reads;
    const ReadAheadOrder orders[] = {At(-1, 1), At(-1, 2), At(-3, 3), At(-2, 4), At(-3, 5), At(-1, 1, 6)};
    std::vector<std::pair<ReadAheadJob*, ReadAheadOrder>> jobs;
    for (int i = 0; i < 6; ++i) {
        reads.push_back(std::make_unique<FakeRead>(i + 1, log));
        jobs.emplace_back(reads.back().get(), orders[i]);
    }
    readAhead.Submit(jobs);
    readAhead.Reorder(*reads[1], At(-5, 7));
    gate.Open();
    EXPECT_TRUE(readAhead.Claim(busy));
    // A read is logged as it runs, and reported finished only after: the
    // reports are waited for themselves.
    std::vector<ReadAheadJob*> finished;
    while (finished.size() < 6) readAhead.TakeFinished(finished);
    EXPECT_EQ(std::count(finished.begin(), finished.end(), &busy), 0) << "the read claimed is not handed over again";
    EXPECT_EQ(finished.size(), 6u);
    finished.clear();
    readAhead.TakeFinished(finished);
    EXPECT_TRUE(finished.empty());
    for (const auto& read : reads) EXPECT_TRUE(readAhead.Claim(*read));
    const std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(log.order, (std::vector<int>{0, 2, 3, 5, 4, 1, 6}));
}

TEST(ReadAheadScheduler, WithoutThreadsEveryReadIsGivenBack) {
    RunLog log;
    ReadAhead readAhead(0);
    EXPECT_EQ(readAhead.Workers(), 0);
    FakeRead read(1, log);
    readAhead.Submit({{&read, At(0, 1)}});
    EXPECT_FALSE(readAhead.Claim(read));
    EXPECT_EQ(read.runs, 0);
}

// Many reads, slow, quick and failing, claimed while workers run them:
// each ran exactly when its claim says so, once, and its result is seen.
TEST(ReadAheadScheduler, EveryReadRunsOnceOrNeverAsItsClaimSays) {
    RunLog log;
    std::mt19937 random(7);
    for (const int workers : {1, 3, 7}) {
        ReadAhead readAhead(workers);
        std::vector<std::unique_ptr<FakeRead>> reads;
        std::size_t claimed = 0;
        for (int round = 0; round < 200; ++round) {
            std::vector<std::pair<ReadAheadJob*, ReadAheadOrder>> jobs;
            for (int i = 0; i < 8; ++i) {
                const std::uint64_t id = reads.size();
                reads.push_back(std::make_unique<FakeRead>(static_cast<int>(id), log));
                reads.back()->delay = std::chrono::microseconds(random() % 4 == 0 ? random() % 200 : 0);
                reads.back()->fails = random() % 5 == 0;
                jobs.emplace_back(reads.back().get(), At(-static_cast<int>(random() % 4), id));
            }
            readAhead.Submit(jobs);
            // The walk claims fewer than it submits, then catches up.
            for (std::size_t n = round % 3 == 0 ? 2 : 10; n > 0 && claimed < reads.size(); --n, ++claimed) {
                FakeRead& read = *reads[claimed];
                const bool ran = readAhead.Claim(read);
                EXPECT_EQ(read.runs, ran ? 1 : 0);
                if (ran) {
                    EXPECT_EQ(read.result, read.fails ? 5 : 0);
                }
            }
        }
        for (; claimed < reads.size(); ++claimed) {
            FakeRead& read = *reads[claimed];
            EXPECT_EQ(read.runs, readAhead.Claim(read) ? 1 : 0);
        }
    }
}

}  // namespace
