#pragma once
// Linux only: what sysfs says of a block device's seek penalty, from a sysfs
// tree given by its root ("/sys"; a test makes a tree of its own).
#include <string>

// True when ROOT/dev/block/MAJOR:MINOR/queue/rotational says 1, or, for a
// partition (which has no queue of its own), the same file of its parent
// device: ROOT/dev/block/MAJOR:MINOR/../queue/rotational. False when
// neither can be read.
bool SysfsSaysRotational(const std::string& sysfsRoot, unsigned major, unsigned minor);
