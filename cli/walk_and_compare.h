#pragma once
// NEW walked and compared with OLD as it is walked: the walk writes its JSON
// listing into a pipe, a relaying thread moves it into a queue without bound
// (block_queue.h), and the comparison reads it from there on a thread of its
// own, so the two go on together and no listing is written to disk. The
// walk starts at once, with the details OLD was guessed to hold; meanwhile
// the comparing thread reads OLD into its index, and only then reads the
// queue, which holds what the walk wrote until then.
//
// Thread ownership: this thread owns the walk and the pipe's write end,
// closed once the listing is whole. The relaying thread owns the pipe's read
// end and is the queue's only writer; it reads the pipe to its end whatever
// happens, so the walk is never held on a full pipe. The comparing thread
// owns OLD (nothing else reads it meanwhile), the result until it is joined,
// and is the queue's only reader.
#include "options.h"
#include "engine/listing_compare.h"

#include <exception>

struct ListedAndCompared {
    int listed = 0;              // RunListCommand's exit status for the walk
    std::exception_ptr failure;  // what the comparison threw, if it did
    bool ran = false;            // false: no pipe or thread could be had; nothing was done
    // OLD, once read, holds other details than the walk listed (the guess
    // was wrong): nothing was compared, and the walk is to be made again.
    bool listedOtherDetails = false;
};

// list: the walk's options, a JSON listing of NEW with the details listed;
// those must be what OLD holds with asked added, which the comparison
// checks once OLD is read.
ListedAndCompared ListAndCompare(const CliOptions& list, const HeldDetails& listed, const HeldDetails& asked,
                                 OldListing& old, const CompareOptions& compare, CompareResult& result);
