// What only the end of a process shows: the report's place before the
// buffered output, the exit status, and output that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver.hpp"

namespace {

using vxtest::Output;
using vxtest::run_driver;

TEST(Exit, ReportComesBeforeBufferedOutputInOneFile) {
    const auto result = run_driver("putint 7 putch 10 putfarray 1 3f800000", "", Output::merged);
    EXPECT_EQ(result.err, "TOTAL: 0H-0M-0S-0us\n7\n1: 0x1p+0\n");
    EXPECT_EQ(result.status, 0);
}

TEST(Exit, ExitStatusIsPassedThroughAndTheReportStillWritten) {
    const auto result = run_driver("putint 5 exit 3");
    EXPECT_EQ(result.out, "5");
    EXPECT_EQ(result.err, vxtest::kEmptyReport);
    EXPECT_EQ(result.status, 3);
}

TEST(Exit, AnImmediateExitWritesNoReport) {
    const auto result = run_driver("clock 0 0 start 1 clock 1 0 stop 2 _exit 4");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 4);
}

TEST(Exit, UnwritableOutputEndsWithStatusOne) {
    struct Case {
        const char *name;
        std::string operations;
        Output output;
        const char *error;
    };
    std::string large;  // more than any stdio buffer, so a write fails mid-run
    for (int i = 0; i < 5000; ++i) large += "putint 1234567 ";
    const std::vector<Case> cases = {
        {"full device", "putint 7", Output::full, "No space left on device"},
        {"full device, failing during the run", large, Output::full, "No space left on device"},
        {"closed", "putint 7", Output::closed, "Bad file descriptor"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_driver(c.operations, "", c.output);
        EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), vxtest::kEmptyReport);
        EXPECT_NE(result.err.find("vxlib: cannot write standard output"), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2);
        EXPECT_EQ(result.status, 1);
    }
}

TEST(Exit, NothingToWriteToAClosedOutputIsNoFailure) {
    const auto result = run_driver("", "", Output::closed);
    EXPECT_EQ(result.err, vxtest::kEmptyReport);
    EXPECT_EQ(result.status, 0);
}

}  // namespace
