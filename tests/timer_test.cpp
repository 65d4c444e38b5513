// The driver supplies the clock: each "clock S US" sets the time of day
// that the next start or stop reads, so no test waits for real time.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver.hpp"

namespace {

using vxtest::lines_of;
using vxtest::run_driver;

struct ReportCase {
    const char *name;
    const char *operations;
    const char *report;
};

TEST(Timers, ReportEachIntervalThenTheTotal) {
    const std::vector<ReportCase> cases = {
        {"none", "", "TOTAL: 0H-0M-0S-0us\n"},
        {"one and a half seconds", "clock 100 0 start 12 clock 101 500000 stop 34",
         "Timer@0012-0034: 0H-0M-1S-500000us\n"
         "TOTAL: 0H-0M-1S-500000us\n"},
        {"microseconds carry into the total",
         "clock 100 0 start 1 clock 100 600000 stop 2 clock 200 0 start 3 clock 200 600000 stop 4",
         "Timer@0001-0002: 0H-0M-0S-600000us\n"
         "Timer@0003-0004: 0H-0M-0S-600000us\n"
         "TOTAL: 0H-0M-1S-200000us\n"},
        {"minutes carry into hours",
         "clock 0 0 start 1 clock 2100 0 stop 2 clock 3000 0 start 3 clock 5100 0 stop 4",
         "Timer@0001-0002: 0H-35M-0S-0us\n"
         "Timer@0003-0004: 0H-35M-0S-0us\n"
         "TOTAL: 1H-10M-0S-0us\n"},
        {"borrow across the second", "clock 5 900000 start 1 clock 2005 900000 stop 2",
         "Timer@0001-0002: 0H-33M-20S-0us\n"
         "TOTAL: 0H-33M-20S-0us\n"},
        {"just under a second", "clock 7 0 start 1 clock 7 999999 stop 2",
         "Timer@0001-0002: 0H-0M-0S-999999us\nTOTAL: 0H-0M-0S-999999us\n"},
        {"exactly a second", "clock 7 999999 start 1 clock 8 999999 stop 2",
         "Timer@0001-0002: 0H-0M-1S-0us\nTOTAL: 0H-0M-1S-0us\n"},
        {"half a second back", "clock 7 0 start 1 clock 6 500000 stop 2",
         "Timer@0001-0002: 0H-0M-0S--500000us\nTOTAL: 0H-0M-0S--500000us\n"},
        {"clock set back", "clock 100 0 start 12 clock 98 500000 stop 34",
         "Timer@0012-0034: 0H-0M--1S--500000us\n"
         "TOTAL: 0H-0M--1S--500000us\n"},
        {"labels padded to four characters", "start -5 stop 12345 start 7 stop 0",
         "Timer@-005-12345: 0H-0M-0S-0us\n"
         "Timer@0007-0000: 0H-0M-0S-0us\n"
         "TOTAL: 0H-0M-0S-0us\n"},
        {"two stops measure from the same start",
         "clock 100 0 start 1 clock 101 0 stop 2 clock 103 0 stop 3",
         "Timer@0001-0002: 0H-0M-1S-0us\n"
         "Timer@0000-0003: 0H-0M-3S-0us\n"
         "TOTAL: 0H-0M-4S-0us\n"},
        {"a second start replaces the first",
         "clock 100 0 start 1 clock 200 0 start 2 clock 201 0 stop 3",
         "Timer@0002-0003: 0H-0M-1S-0us\n"
         "TOTAL: 0H-0M-1S-0us\n"},
        {"a failed clock read keeps the old stamp",
         "clock 100 0 start 1 clock 102 0 stop 2 start 3 clock-fails clock 500 0 stop 4",
         "Timer@0001-0002: 0H-0M-2S-0us\n"
         "Timer@0003-0004: 0H-0M-0S-0us\n"
         "TOTAL: 0H-0M-2S-0us\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_driver(c.operations);
        EXPECT_EQ(result.err, c.report);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.status, 0);
    }
}

TEST(Timers, RecordIntervalsBeyondTheMicrosecondRangeExactly) {
    const std::vector<ReportCase> cases = {
        {"one hour", "clock 0 0 start 1 clock 3600 0 stop 2",
         "Timer@0001-0002: 1H-0M-0S-0us\nTOTAL: 1H-0M-0S-0us\n"},
        {"just over the 32-bit count", "clock 0 0 start 1 clock 2147 483648 stop 2",
         "Timer@0001-0002: 0H-35M-47S-483648us\nTOTAL: 0H-35M-47S-483648us\n"},
        {"a stop with no start measures from the Epoch", "clock 1700000000 250000 stop 9",
         "Timer@0000-0009: 472222H-13M-20S-250000us\nTOTAL: 472222H-13M-20S-250000us\n"},
        {"a day back", "clock 86400 0 start 1 clock 0 1 stop 2",
         "Timer@0001-0002: -23H--59M--59S--999999us\nTOTAL: -23H--59M--59S--999999us\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_driver(c.operations).err, c.report);
    }
}

TEST(Timers, StopsBeyondTheTableAreCountedNotRecorded) {
    const auto result = run_driver("clock 0 0 start 1 clock 1 0 stops 1025 start 5 stop 6");
    const auto lines = lines_of(result.err);
    ASSERT_EQ(lines.size(), 1025u);
    EXPECT_EQ(lines[0], "Timer@0001-0000: 0H-0M-1S-0us");
    EXPECT_EQ(lines[1022], "Timer@0000-0000: 0H-0M-1S-0us");
    EXPECT_EQ(lines[1023], "Timer: 3 intervals not recorded, the table holds 1023");
    EXPECT_EQ(lines[1024], "TOTAL: 0H-17M-3S-0us");
    EXPECT_EQ(result.status, 0);
}

TEST(Timers, AFullTableStillReportsExactlyOnce) {
    const auto result = run_driver("stops 1023");
    const auto lines = lines_of(result.err);
    ASSERT_EQ(lines.size(), 1024u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "TOTAL: 0H-0M-0S-0us"), 1);
    EXPECT_EQ(lines.back(), "TOTAL: 0H-0M-0S-0us");
}

}  // namespace
