#pragma once
// Why the walk could not read a directory, as the listing's own page says it.
#include "window_ops.h"

#include <string>

// The reason in UTF-8: the system's description of its error, or what the
// walk refused (a loop, a tree too deep). The path itself is not part of it.
std::string UnreadableReason(const UnreadableDirectory& unreadable);
