#pragma once
// The comparison of two listings written out: the one place its words are.
//
// Text, one change a line (UTF-8, LF):
//   + path                      added
//   - path                      removed
//   ~ path: size 12 -> 14, ...  changed (only the details both listings hold)
//   > old/path -> new/path      moved (a file, or a directory moved whole)
//   >? old/path -> new/path     moved, guessed from size and time alone
// then a line for each listing that is incomplete, and the counts:
//   # 3 added, 2 removed, 1 changed, 1 moved
// A path that could be misread (control characters, bytes that are not
// UTF-8, quotes, backslashes, " -> ", ": ", ", ", spaces at either end) is
// written in double quotes with C escapes (\n, \t, \\, \", \xHH).
//
// JSON, one object a line: {"change": ..., "path": ..., "old": {...},
// "new": {...}}, names as the JSON form writes them ("path_bytes" where not
// UTF-8), then {"report": {...}} with the counts and each listing's
// completeness.
#include "listing_compare.h"

#include <cstdio>
#include <string>

enum class CompareReportForm { kText, kJson };

// Writes the whole report; false where writing failed.
bool WriteCompareReport(const CompareResult& result, CompareReportForm form, std::FILE* out);

// A path or link target as the text report writes it.
std::string ReportText(const std::string& text);
