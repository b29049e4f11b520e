#pragma once
// Checks that a listing is complete in structure: every directory opened is
// closed, in order, and the form's closing lines end it. Returns an empty
// string when it is, else what is wrong.
#include "tests/support/listing_formats.h"

#include <string>
#include <vector>

std::string CheckListingShape(const std::string& listing, const ListingFormat* format);

// The listing split at CR LF (the last line has no line end).
std::vector<std::string> ListingLines(const std::string& listing);
