#include "walk_and_compare.h"

#include "list_command.h"
#include "engine/block_queue.h"
#include "platform/fs/plain_file.h"

#include <cstdio>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Moves the pipe's bytes into the queue till the pipe's end, then closes
// the queue, a large block at a time (few wake-ups, and no page of a block
// is touched before the pipe's bytes are read into it). Where memory for a
// block runs out the queue is broken (its reader fails), and the rest is
// read and dropped.
void Relay(std::FILE* readEnd, BlockQueue& queue) {
    std::vector<char> spare(64 * 1024);
    bool relaying = true;
    for (;;) {
        QueueBlock block;
        if (relaying) {
            try {
                block.memory = queue.Room();
            } catch (const std::bad_alloc&) {
                relaying = false;
                queue.Break();
            }
        }
        char* const into = relaying ? block.memory.Data() : spare.data();
        const std::size_t read = std::fread(into, 1, relaying ? LargeBlock::kBytes : spare.size(), readEnd);
        if (read == 0) break;
        if (!relaying) continue;
        block.size = read;
        try {
            queue.Push(std::move(block));
        } catch (const std::bad_alloc&) {
            relaying = false;
            queue.Break();
        }
    }
    queue.Close();
}

}  // namespace

ListedAndCompared ListAndCompare(const CliOptions& list, const HeldDetails& listed, const HeldDetails& asked,
                                 OldListing& old, const CompareOptions& compare, CompareResult& result) {
    ListedAndCompared outcome;
    PlainFile readEnd, writeEnd;
    if (!OpenPipe(readEnd, writeEnd)) return outcome;
    std::setvbuf(writeEnd.get(), nullptr, _IOFBF, 256 * 1024);
    BlockQueue queue;
    std::thread relaying, comparing;
    try {
        relaying = std::thread([&] { Relay(readEnd.get(), queue); });
        comparing = std::thread([&] {
            try {
                if (old.Held().With(asked) != listed)
                    outcome.listedOtherDetails = true;
                else
                    result = CompareWithOld(old, queue, compare);
            } catch (...) {
                outcome.failure = std::current_exception();
            }
            queue.Abandon();
        });
    } catch (const std::system_error&) {
        // The relay, if it started, ends at the pipe's end.
        writeEnd.reset();
        if (relaying.joinable()) relaying.join();
        return outcome;
    }
    outcome.ran = true;
    // The walk's failures come back as its exit status; anything thrown past
    // it would end the process with the threads unjoined.
    try {
        outcome.listed = RunListCommand(list, writeEnd.get());
    } catch (...) {
        writeEnd.reset();
        relaying.join();
        comparing.join();
        throw;
    }
    writeEnd.reset();  // the end of the listing, for the relay and the comparison
    relaying.join();
    comparing.join();
    return outcome;
}
