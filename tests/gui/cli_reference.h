#pragma once
// The listing that the command-line lister writes for a run: what the
// window program must produce, byte for byte, for the same inputs.
#include "tests/support/listing_formats.h"
#include "platform/fs/sys_path.h"

#include <string>
#include <vector>

// Runs tembrel-list on directory with the form (the xml or text row), the
// directories-only choice and any further options (masks), writing to
// output, and returns the bytes written. Throws when the lister fails.
std::string CliListing(const SysPath& directory, const SysPath& output, const ListingFormat* format, bool dirsOnly,
                       const std::vector<std::wstring>& moreOptions = {});
