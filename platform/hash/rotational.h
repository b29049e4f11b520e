#pragma once
// Whether a file lies on a spinning disk, where reading files side by side
// makes the head seek between them and the whole run slower than reading
// them one at a time. One twin per system (rotational_posix.cpp,
// rotational_win32.cpp).
#include "platform/hash/native_file.h"

// True when the system says the device holding the open file has a seek
// penalty (Linux: its block device's queue/rotational; Windows: the seek
// penalty of its volume's disk). What the system cannot tell (a network or
// virtual file system, a device it keeps no such fact for) is false: reading
// side by side is the better guess there.
bool IsOnRotationalDevice(NativeFile file);
