#include "walk_and_compare.h"

#include "list_command.h"
#include "platform/fs/plain_file.h"

#include <cstdio>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// Few wake-ups of the reader: the walk's listing goes into the pipe in
// large writes.
constexpr std::size_t kPipeWrites = 256 * 1024;

// Reads what is left in the pipe, so its writer is never held on a full one.
void ReadToTheEnd(std::FILE* readEnd) {
    static char ignored[64 * 1024];
    while (std::fread(ignored, 1, sizeof ignored, readEnd) > 0) {
    }
}

}  // namespace

ListedAndCompared ListAndCompare(const CliOptions& list, OldListing& old, const CompareOptions& compare,
                                 CompareResult& result) {
    ListedAndCompared outcome;
    PlainFile readEnd, writeEnd;
    if (!OpenPipe(readEnd, writeEnd)) return outcome;
    std::setvbuf(writeEnd.get(), nullptr, _IOFBF, kPipeWrites);
    std::thread comparing;
    try {
        comparing = std::thread([&] {
            try {
                result = CompareWithOld(old, readEnd.get(), compare);
            } catch (...) {
                outcome.failure = std::current_exception();
            }
            ReadToTheEnd(readEnd.get());
        });
    } catch (const std::system_error&) {
        return outcome;
    }
    outcome.ran = true;
    // The walk's failures come back as its exit status; anything thrown past
    // it would end the process with the thread unjoined.
    try {
        outcome.listed = RunListCommand(list, writeEnd.get());
    } catch (...) {
        writeEnd.reset();
        comparing.join();
        throw;
    }
    writeEnd.reset();  // the end of the listing, for the comparison
    comparing.join();
    return outcome;
}
