#pragma once
// Runs listings of real trees into a scratch directory and reads them back.
#include "tests/support/listing_formats.h"
#include "tests/support/recording_ops.h"
#include "tests/support/temp_tree.h"
#include "tests/support/default_masks.h"
#include "tests/support/listing_lines.h"
#include "tests/support/listing_shape.h"

#include <gtest/gtest.h>

// The walk with this many read-ahead workers, counting into statistics.
inline WalkOptions WithWorkers(int workers, WalkStatistics* statistics = nullptr) {
    WalkOptions options;
    options.readAheadWorkers = workers;
    options.statistics = statistics;
    return options;
}

class ListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        StopRequested = false;
        DirsOnly = false;
        ExcludeList = &masks;
    }
    void TearDown() override { ExcludeList = nullptr; }

    // The listing of root in the given form, written to a file outside the
    // tree; outcome tells how the run ended.
    std::string List(const SysPath& root, const ListingFormat* form, bool dirsOnly = false) {
        const SysPath output = scratch.Path("listing.out");
        outcome = CreateList(root, output, form, dirsOnly, ops);
        return ReadFile(output);
    }

    ListingOutcome outcome = ListingOutcome::kRefused;

    TStringList masks = DefaultMaskList();
    RecordingOps ops;
    TempTree scratch;
};
