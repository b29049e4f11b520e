#pragma once
// NEW walked and compared with OLD as it is walked: the walk writes its JSON
// listing into a pipe and the comparison reads it from there on a thread of
// its own, so the two go on together and no listing is written to disk.
//
// Thread ownership: the comparing thread owns the pipe's read end and, until
// it is joined, the result; it only reads OLD's index (made before it
// starts, never changed after) and the compare options. This thread owns the
// walk and the pipe's write end, closed once the listing is whole so the
// comparison reads to its end. The comparing thread reads the pipe to its end
// whatever happens to it, so the walk is never held on a full pipe.
#include "options.h"
#include "engine/listing_compare.h"

#include <exception>

struct ListedAndCompared {
    int listed = 0;                // RunListCommand's exit status for the walk
    std::exception_ptr failure;    // what the comparison threw, if it did
    bool ran = false;              // false: no pipe or thread could be had; nothing was done
};

// list: the walk's options (a JSON listing of NEW with the details OLD
// holds). old's index must be made already (OldListing::Held).
ListedAndCompared ListAndCompare(const CliOptions& list, OldListing& old, const CompareOptions& compare,
                                 CompareResult& result);
