#pragma once
#include <string>

// What --help prints: the options, the forms among them as the table of
// forms has them.
std::string UsageText();
