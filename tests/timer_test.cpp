// The driver supplies the clock: each "clock S US" sets the time of day
// that the next start or stop reads, so no test waits for real time.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "driver.hpp"

namespace {

using vxtest::lines_of;
using vxtest::run_driver;

// One driver run: name labels a failure, and report is the whole of standard error, so an extra or
// missing line fails too.
struct ReportCase {
    const char* name;
    const char* operations;
    const char* report;
};

TEST(Timers, ReportEachIntervalThenTheTotal)
{
    // In a field such as "0S--500000us" the first dash separates and the second is the sign. Two
    // stops after one start both measure from second 100, giving 1 and 3 seconds, but only the
    // first carries the start's label; the second shows 0000. In the failed read, start 3 stamps
    // second 102 and stop 4 keeps the 102 left by stop 2, so the interval is zero and not 398
    // seconds.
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_driver(c.operations);
        EXPECT_EQ(result.err, c.report);
        // The report belongs on standard error alone, so that it cannot mix with what a program
        // prints.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.status, 0);
    }
}

// One interval started at second 10000, stopped at the clock given.
std::string one_interval(const char* stop_clock)
{
    // Starting at 10000 leaves room for stops more than an hour earlier, so negative intervals
    // need no negative clock.
    return std::string("clock 10000 0 start 1 clock ") + stop_clock + " stop 2";
}

TEST(Timers, CarryAtEveryUnitBoundary)
{
    // Each boundary is tried in both directions. A stop at 13599 is 3599 seconds on, 59M-59S, and
    // one second more turns all of it into 1H. A stop at 9999 with 1 microsecond is 999999
    // microseconds back, so the sign falls on the microseconds alone.
    const struct {
        const char* stop_clock;
        const char* fields;
    } cases[] = {
        {"10000 999999", "0H-0M-0S-999999us"}, {"9999 1", "0H-0M-0S--999999us"},
        {"10001 0", "0H-0M-1S-0us"},           {"9999 0", "0H-0M--1S-0us"},
        {"10059 0", "0H-0M-59S-0us"},          {"9941 0", "0H-0M--59S-0us"},
        {"10060 0", "0H-1M-0S-0us"},           {"9940 0", "0H--1M-0S-0us"},
        {"13599 0", "0H-59M-59S-0us"},         {"6401 0", "0H--59M--59S-0us"},
        {"13600 0", "1H-0M-0S-0us"},           {"6400 0", "-1H-0M-0S-0us"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop_clock);
        // With a single interval the total must equal it, so the same fields are expected on both
        // lines.
        EXPECT_EQ(run_driver(one_interval(c.stop_clock)).err,
                  std::string("Timer@0001-0002: ") + c.fields + "\nTOTAL: " + c.fields + "\n");
    }
}

TEST(Timers, TheTotalCarriesAtEveryUnitBoundary)
{
    // Both intervals start at second 10000, so a row's total is the sum of its two distances from
    // there. 10059 999999 and 10000 1 give 59.999999 + 0.000001 seconds, exactly 1M. 6400 0 and
    // 10000 1 give -3600 + 0.000001 seconds, which borrows through every unit to -59M, -59S and
    // -999999us.
    const struct {
        const char *first, *second; // each interval's stop clock
        const char* total;
    } cases[] = {
        {"10000 500000", "10000 500000", "0H-0M-1S-0us"},
        {"9999 500000", "9999 500000", "0H-0M--1S-0us"},
        {"10059 999999", "10000 1", "0H-1M-0S-0us"},
        {"10030 0", "10030 0", "0H-1M-0S-0us"},
        {"9970 0", "9970 0", "0H--1M-0S-0us"},
        {"13599 0", "10001 0", "1H-0M-0S-0us"},
        {"11800 0", "11800 0", "1H-0M-0S-0us"},
        {"8200 0", "8200 0", "-1H-0M-0S-0us"},
        // The total has one sign, whatever the signs of its intervals.
        {"10001 0", "9999 500000", "0H-0M-0S-500000us"},
        {"10001 500000", "9999 300000", "0H-0M-0S-800000us"},
        {"9998 0", "10000 500000", "0H-0M--1S--500000us"},
        {"13600 0", "9999 0", "0H-59M-59S-0us"},
        {"6400 0", "10000 1", "0H--59M--59S--999999us"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " and " + c.second);
        const auto lines =
            lines_of(run_driver(one_interval(c.first) + " " + one_interval(c.second)).err);
        // The two intervals and the total. Stopping here on a mismatch keeps lines[2] from reading
        // past the end.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[2], std::string("TOTAL: ") + c.total);
    }
}

// The library's clock is 64 bits wide on every target, so it reaches an
// interval of more hours than an int holds.
TEST(Timers, HoursSaturateInEachIntervalAndInTheTotal)
{
    // 9000000000000 seconds are 2500000000 hours, above the int limit of 2147483647. A saturated
    // value shows the limit with its smaller fields at zero, and adding two such intervals must
    // not wrap the total.
    const auto result = run_driver(
        "clock 0 0 start 1 clock 9000000000000 0 stop 2 clock 0 0 start 3 clock 9000000000000 0 stop 4");
    EXPECT_EQ(result.err, "Timer@0001-0002: 2147483647H-0M-0S-0us\n"
                          "Timer@0003-0004: 2147483647H-0M-0S-0us\n"
                          "TOTAL: 2147483647H-0M-0S-0us\n");
}

// A total beyond the int hours saturates as an interval does.
TEST(Timers, ATotalBeyondTheIntHoursSaturates)
{
    // The first interval is the longest that is still exact, 2147483647H-59M-59S-999999us. One
    // more hour makes the sum too large, so only the total saturates and loses its minutes,
    // seconds and microseconds.
    const auto lines =
        lines_of(run_driver("clock 0 0 start 1 clock 7730941132799 999999 stop 2 clock 0 0 start 3 "
                            "clock 3600 0 stop 4")
                     .err);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Timer@0001-0002: 2147483647H-59M-59S-999999us");
    EXPECT_EQ(lines[2], "TOTAL: 2147483647H-0M-0S-0us");
}

// A fake or broken clock may give microseconds outside a second: they
// count as the time they stand for, and never overflow.  The clock's
// microseconds have 64 bits on most targets, 32 on some (sparc64).
TEST(Timers, ClockMicrosecondsOutsideASecondCountAsTheTimeTheyStandFor)
{
    // A start at 100 seconds and 1500000 microseconds stands for 101.5, so a stop at 102 is half a
    // second later. The third row's start lies one second past the largest 64-bit second count, so
    // carrying microseconds into the seconds in 64 bits would overflow. The last row goes back
    // 4294967295 microseconds, or 4294.967295 seconds, which is 1H-11M-34S-967295us with each
    // field negative.
    std::vector<ReportCase> cases = {
        {"a second and a half of microseconds", "clock 100 1500000 start 1 clock 102 0 stop 2",
         "Timer@0001-0002: 0H-0M-0S-500000us\nTOTAL: 0H-0M-0S-500000us\n"},
        {"negative microseconds", "clock 100 -1 start 1 clock 100 0 stop 2",
         "Timer@0001-0002: 0H-0M-0S-1us\nTOTAL: 0H-0M-0S-1us\n"},
        {"beyond the seconds' range",
         "clock 9223372036854775807 1000000 start 1 "
         "clock 9223372036854775807 0 stop 2",
         "Timer@0001-0002: 0H-0M--1S-0us\nTOTAL: 0H-0M--1S-0us\n"},
        {"a 32-bit count's whole range back",
         "clock 0 2147483647 start 1 clock 0 -2147483648 stop 2",
         "Timer@0001-0002: -1H--11M--34S--967295us\nTOTAL: -1H--11M--34S--967295us\n"},
    };
    // These values do not fit a 32-bit tv_usec, so the rows are added only where the field has 64
    // bits. 7200000000 microseconds are 7200 seconds, 2H. The whole microsecond range back is
    // about 18.4 million million seconds, or some 5.1 thousand million hours, and so saturates at
    // the negative limit.
    if (sizeof(timeval::tv_usec) == 8)
        cases.insert(
            cases.end(),
            {
                {"two hours of microseconds", "clock 0 0 start 1 clock 0 7200000000 stop 2",
                 "Timer@0001-0002: 2H-0M-0S-0us\nTOTAL: 2H-0M-0S-0us\n"},
                {"the microseconds' whole range back",
                 "clock 0 9223372036854775807 start 1 clock 0 -9223372036854775808 stop 2",
                 "Timer@0001-0002: -2147483648H-0M-0S-0us\nTOTAL: -2147483648H-0M-0S-0us\n"},
                {"both ranges at once",
                 "clock -9223372036854775808 -9223372036854775808 start 1 "
                 "clock 9223372036854775807 9223372036854775807 stop 2",
                 "Timer@0001-0002: 2147483647H-0M-0S-0us\nTOTAL: 2147483647H-0M-0S-0us\n"},
            });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_driver(c.operations);
        EXPECT_EQ(result.err, c.report);
        EXPECT_EQ(result.status, 0);
    }
}

// A clock difference whose microseconds no 64-bit count holds still
// saturates the hours, either way.
TEST(Timers, HoursSaturateWhereTheMicrosecondsWouldOverflow)
{
    // 9300000000000 seconds are 9.3e18 microseconds, just above the signed 64-bit limit of about
    // 9.22e18. In the other rows even the difference in whole seconds, about 1.8e19, exceeds that
    // limit, so a plain 64-bit subtraction would give the wrong sign.
    const std::vector<ReportCase> cases = {
        {"9.3e12 seconds", "clock 0 0 start 1 clock 9300000000000 0 stop 2",
         "Timer@0001-0002: 2147483647H-0M-0S-0us\nTOTAL: 2147483647H-0M-0S-0us\n"},
        {"the clock's whole range",
         "clock -9223372036854775807 0 start 1 clock 9223372036854775807 999999 stop 2",
         "Timer@0001-0002: 2147483647H-0M-0S-0us\nTOTAL: 2147483647H-0M-0S-0us\n"},
        {"the clock's whole range back",
         "clock 9223372036854775807 0 start 1 clock -9223372036854775807 0 stop 2",
         "Timer@0001-0002: -2147483648H-0M-0S-0us\nTOTAL: -2147483648H-0M-0S-0us\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_driver(c.operations);
        EXPECT_EQ(result.err, c.report);
        EXPECT_EQ(result.status, 0);
    }
}

// 2147483647 hours are 7730941129200 seconds.
TEST(Timers, HoursAreExactWhileTheyFitAnInt)
{
    // The limits differ by direction, as those of an int do. Forward, 7730941132800 seconds are
    // 2147483648 hours, one too many, and the value drops to 2147483647H with zero fields.
    // Backward, the same distance is exactly -2147483648H. Going back 59M-59S-999999us further
    // prints the same text, because that value is already saturated.
    const struct {
        const char *start_clock, *stop_clock;
        const char* fields;
    } cases[] = {
        {"0 0", "7730941125599 999999", "2147483645H-59M-59S-999999us"},
        {"0 0", "7730941129199 999999", "2147483646H-59M-59S-999999us"},
        {"0 0", "7730941132799 999999", "2147483647H-59M-59S-999999us"},
        {"0 0", "7730941132800 0", "2147483647H-0M-0S-0us"},
        {"0 0", "7730941132800 1", "2147483647H-0M-0S-0us"},
        {"0 0", "7730941136399 999999", "2147483647H-0M-0S-0us"},
        {"7730941132799 999999", "0 0", "-2147483647H--59M--59S--999999us"},
        {"7730941132800 0", "0 0", "-2147483648H-0M-0S-0us"},
        {"7730941136399 999999", "0 0", "-2147483648H-0M-0S-0us"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start_clock) + " to " + c.stop_clock);
        EXPECT_EQ(run_driver(std::string("clock ") + c.start_clock + " start 1 clock " +
                             c.stop_clock + " stop 2")
                      .err,
                  std::string("Timer@0001-0002: ") + c.fields + "\nTOTAL: " + c.fields + "\n");
    }
}

// The benchmarks and the fuzzer reset the timers between runs: every
// table, the index, the unrecorded count and both stamps start anew.
TEST(Timers, AResetClearsTheWholeTimerState)
{
    // The labels and clock values are chosen so that anything left behind can be recognised. The
    // interval is 4342.424242 - 100 = 4242.424242 seconds, or 1H-10M-42S-424242us, so the searches
    // for 10, 42 and 424242 look for its fields, those for 100 and 4342 for the stamps, and 4244
    // for the unrecorded count. The search for 1 must succeed: variable 0 holds 1 after a reset,
    // which also shows that find can find something.
    const auto result = run_driver(
        "clock 100 0 start 4242 clock 4342 424242 stop 4243 unrecorded 4244 reset "
        "find 4242 find 4243 find 4244 find 424242 find 100 find 4342 find 10 find 42 find 1");
    EXPECT_EQ(result.out, "4242 not in the timer state\n4243 not in the timer state\n"
                          "4244 not in the timer state\n424242 not in the timer state\n"
                          "100 not in the timer state\n4342 not in the timer state\n"
                          "10 not in the timer state\n42 not in the timer state\n"
                          "1 in timer variable 0\n");
    // Neither the interval recorded before the reset nor the 4244 unrecorded ones may reach the
    // report.
    EXPECT_EQ(result.err, vxtest::kEmptyReport);
    // A stop whose clock read fails measures between the two cleared stamps.
    EXPECT_EQ(run_driver("clock 100 0 start 7 clock 101 500000 stop 8 stops 1030 reset "
                         "clock-fails stop 9")
                  .err,
              "Timer@0000-0009: 0H-0M-0S-0us\nTOTAL: 0H-0M-0S-0us\n");
}

TEST(Timers, RecordIntervalsBeyondTheMicrosecondRangeExactly)
{
    // 2147 seconds and 483648 microseconds make 2147483648 microseconds, one more than a signed
    // 32-bit count holds. 1700000000 seconds are 472222 hours and 800 seconds, hence 13M-20S. The
    // day back ends one microsecond after zero, so it falls just short of 24 hours.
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_driver(c.operations).err, c.report);
    }
}

TEST(Timers, StopsBeyondTheTableAreCountedNotRecorded)
{
    // The 1025 stops and the later stop 6 make 1026, three more than the table holds.
    const auto result = run_driver("clock 0 0 start 1 clock 1 0 stops 1025 start 5 stop 6");
    const auto lines = lines_of(result.err);
    // 1023 intervals, the line for the unrecorded ones, and the total.
    ASSERT_EQ(lines.size(), 1025u);
    // Only the first stop carries the start's label 1; the rest have had no start of their own and
    // show 0000.
    EXPECT_EQ(lines[0], "Timer@0001-0000: 0H-0M-1S-0us");
    EXPECT_EQ(lines[1022], "Timer@0000-0000: 0H-0M-1S-0us");
    EXPECT_EQ(lines[1023], "Timer: 3 intervals not recorded, the table holds 1023");
    // Only recorded intervals are summed: 1023 seconds are 17M-3S, while all 1025 one-second stops
    // would give 17M-5S.
    EXPECT_EQ(lines[1024], "TOTAL: 0H-17M-3S-0us");
    EXPECT_EQ(result.status, 0);
}

TEST(Timers, OneUnrecordedStopIsNamedInTheSingular)
{
    // One stop more than the table holds.
    const auto lines = lines_of(run_driver("stops 1024").err);
    ASSERT_EQ(lines.size(), 1025u);
    EXPECT_EQ(lines[1023], "Timer: 1 interval not recorded, the table holds 1023");
}

// The driver sets the count near its limit, rather than stopping 2^31 times.
TEST(Timers, TheUnrecordedCountStopsAtTheIntLimit)
{
    // The first 1023 stops fill the table without touching the count. Of the last three, the first
    // raises it from 2147483646 to 2147483647, and the other two must leave it there instead of
    // wrapping to a negative number.
    const auto lines = lines_of(run_driver("stops 1023 unrecorded 2147483646 stops 3").err);
    ASSERT_EQ(lines.size(), 1025u);
    EXPECT_EQ(lines[1023], "Timer: 2147483647 intervals not recorded, the table holds 1023");
}

// A program's constructor that runs before the start-up hook and stops a
// timer there leaves nothing in the report.
TEST(Timers, StartUpForgetsAStopMadeBeforeIt)
{
    // Without the variable the driver would make no early stop and the test would pass without
    // testing anything, so a failure to set it ends the test.
    ASSERT_EQ(setenv("VXDRIVER_STOP_BEFORE_START_UP", "1", 1), 0);
    const auto result = run_driver("");
    // Removed before the check, so that later tests in this process do not run the driver with it.
    unsetenv("VXDRIVER_STOP_BEFORE_START_UP");
    EXPECT_EQ(result.err, vxtest::kEmptyReport);
}

// The driver looks for the label in every table and variable of the timer
// state: a start that wrote past the end of a table would leave it there.
TEST(Timers, AStartWithTheTableFullWritesNoLabel)
{
    // Searching straight after each start catches a label before a later operation could overwrite
    // it.
    const auto result = run_driver("stops 1023 start 4242 find 4242 start 17 find 17");
    EXPECT_EQ(result.out, "4242 not in the timer state\n17 not in the timer state\n");
    // 1023 intervals and the total. A start that finds the table full is not an unrecorded
    // interval, so it adds no line.
    EXPECT_EQ(lines_of(result.err).size(), 1024u);
}

TEST(Timers, AFullTableStillReportsExactlyOnce)
{
    const auto result = run_driver("stops 1023");
    const auto lines = lines_of(result.err);
    // A table that is exactly full has lost nothing, so no line about unrecorded intervals
    // appears.
    ASSERT_EQ(lines.size(), 1024u);
    // Counting the total lines catches a report written twice, and the next check makes sure that
    // the total closes it.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "TOTAL: 0H-0M-0S-0us"), 1);
    EXPECT_EQ(lines.back(), "TOTAL: 0H-0M-0S-0us");
}

} // namespace
