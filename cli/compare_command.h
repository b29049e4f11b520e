#pragma once
// tembrel-list --compare OLD NEW REPORT: two listings compared, the report
// written, the outcome an exit status (exit_codes.h).
#include "options.h"

int RunCompareCommand(const CliOptions& options);
