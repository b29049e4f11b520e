#pragma once
// The --help text.
extern const char kUsageText[];
