#pragma once
// A file's time in nanoseconds since 1970, where a signed 64-bit count holds
// it: from 1677 to 2262. A time outside that is a time all the same (a file
// can be given any), and a count that wrapped round would be another file's
// time; so there is none, and nothing is decided on it.
#include <cstdint>

// seconds and nanoseconds (0 to 999,999,999) since 1970: false, leaving out
// alone, when the sum does not fit.
inline bool NanosecondsSince1970(std::int64_t seconds, std::int64_t nanoseconds, std::int64_t& out) {
    constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
    constexpr std::int64_t kMostSeconds = INT64_MAX / kNanosecondsPerSecond - 1;
    if (seconds > kMostSeconds || seconds < -kMostSeconds) return false;
    out = seconds * kNanosecondsPerSecond + nanoseconds;
    return true;
}

// The same of a Windows file time: 100 ns steps since 1601.
inline bool NanosecondsSince1970FromFileTime(std::int64_t ticks, std::int64_t& out) {
    constexpr std::int64_t kTicksPerSecond = 10000000, kSecondsFrom1601To1970 = 11644473600;
    const std::int64_t rest = ((ticks % kTicksPerSecond) + kTicksPerSecond) % kTicksPerSecond;
    const std::int64_t seconds = (ticks - rest) / kTicksPerSecond - kSecondsFrom1601To1970;
    return NanosecondsSince1970(seconds, rest * 100, out);
}
