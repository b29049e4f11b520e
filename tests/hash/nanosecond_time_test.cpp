// A file's time as nanoseconds since 1970 where the count holds it, and none
// where it would wrap round into another time.
#include "platform/fs/nanosecond_time.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(NanosecondTime, FitsOrIsNone) {
    const struct {
        std::int64_t seconds, nanoseconds;
        bool fits;
        std::int64_t expected;
    } cases[] = {
        {0, 0, true, 0},
        {1577934245, 123456789, true, 1577934245123456789},
        {-1, 999999999, true, -1},                           // a nanosecond before 1970
        {9223372035, 999999999, true, 9223372035999999999},  // 2262
        {10413792000, 0, false, 0},                          // 2300
        {-9223372035, 0, true, -9223372035000000000},        // 1677
        {-10413792000, 0, false, 0},
    };
    for (const auto& c : cases) {
        std::int64_t got = 0;
        EXPECT_EQ(NanosecondsSince1970(c.seconds, c.nanoseconds, got), c.fits) << c.seconds;
        EXPECT_EQ(got, c.expected) << c.seconds;
    }
}

// Windows file times: 100 ns steps since 1601, as far as the year 30828.
TEST(NanosecondTime, FromWindowsFileTimes) {
    constexpr std::int64_t k1970 = 116444736000000000;
    const struct {
        std::int64_t ticks;
        bool fits;
        std::int64_t expected;
    } cases[] = {
        {k1970, true, 0},
        {k1970 + 15779342451234567, true, 1577934245123456700},
        {k1970 - 1, true, -100},
        {0, false, 0},                                 // 1601
        {k1970 + 92233720350000000, true, 9223372035000000000},
        {INT64_MAX, false, 0},
    };
    for (const auto& c : cases) {
        std::int64_t got = 0;
        EXPECT_EQ(NanosecondsSince1970FromFileTime(c.ticks, got), c.fits) << c.ticks;
        EXPECT_EQ(got, c.expected) << c.ticks;
    }
}

}  // namespace
