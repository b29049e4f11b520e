#pragma once
// The HTML form of a comparison: the listing page (listing_page.h) showing
// NEW's tree, the entries OLD held and NEW does not put back in their
// folders, each change marked, with a filter that shows only the changes.
// The data lines are the listing page's (html_form.cpp) and a few more;
// compare_html_form.cpp shows a sample.
#include "listing_compare.h"

#include <cstdio>
#include <string>

class ListingFilter;

// How the page names the two sides: as they were given.
struct ComparePageNames {
    std::string old;
    std::string now;
};

// Writes the whole page. newListing: NEW's JSON listing, read again from its
// start, entry by entry (memory stays the differences'), for the entries
// that did not change; null, or one that cannot be read again (a pipe), and
// the page holds the changes alone, each named by its whole path (as it
// holds what a NEW cut short does not reach). filter: what the comparison
// left out of NEW, left out of the page too (null: nothing). False where
// writing failed.
bool WriteComparePage(const CompareResult& result, std::FILE* newListing, const ComparePageNames& names,
                      std::FILE* out, const ListingFilter* filter = nullptr);
