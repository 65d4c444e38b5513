/*
 * Runs condcalc as a separate process and checks its exact output, timer report and exit status.
 */
#include <gtest/gtest.h>

#include "process.hpp"

namespace {

using vxtest::Output;
using vxtest::run_process;

TEST(Condcalc, WritesMinusFiveAndTheEmptyReport)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // nullopt closes standard input; an empty string leaves it open but at its end.
        std::optional<std::string> input;
    };
    const std::vector<Case> cases = {
        {"no input", {}, ""},
        {"standard input closed", {}, std::nullopt},
        {"text on standard input and arguments", {"1", "--help"}, "12 34\nabc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_process(CONDCALC_PATH, c.args, c.input);
        EXPECT_EQ(result.out, "-5");
        EXPECT_EQ(result.err, "TOTAL: 0H-0M-0S-0us\n");
        EXPECT_EQ(result.status, 0);
    }
}

TEST(Condcalc, ReportIsTheFirstTextInASharedFile)
{
    // Both streams share one file, returned in err; -5 stays buffered until exit, so the report
    // precedes it.
    const auto result = run_process(CONDCALC_PATH, {}, "", Output::merged);
    EXPECT_EQ(result.err, "TOTAL: 0H-0M-0S-0us\n-5");
    EXPECT_EQ(result.status, 0);
}

TEST(Condcalc, FailsWhenItsOutputCannotBeWritten)
{
    // The buffered -5 fails to write only after the report, turning status 0 into 1.
    const auto result = run_process(CONDCALC_PATH, {}, "", Output::full);
    EXPECT_EQ(
        result.err,
        "TOTAL: 0H-0M-0S-0us\nvxlib: cannot write standard output: No space left on device\n");
    EXPECT_EQ(result.status, 1);
}

} // namespace
