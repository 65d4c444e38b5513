// What only the end of a process shows: the report's place before the
// buffered output, the exit status, and output that cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "driver.hpp"

namespace {

using vxtest::Output;
using vxtest::run_driver;

// An empty file of the test's own: suites of several builds run at once.
std::string new_log_file() {
    std::string path = testing::TempDir() + "vxtest-log-XXXXXX";
    const int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0) << path;
    if (fd >= 0) close(fd);
    return path;
}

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

// The process ends early when standard output fails, but what the program
// left in its other streams is still written, and a failing status that
// it chose is kept.
TEST(Exit, UnwritableOutputLosesNoOtherStreamAndKeepsAFailingStatus) {
    const struct {
        const char *returned;
        int status;
    } cases[] = {{"3", 3}, {"0", 1}, {"-1", 255}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.returned);
        const std::string log = new_log_file();
        const auto result = run_driver("log " + log + " written putint 7 return " + c.returned,
                                       "", Output::full);
        std::ifstream in(log, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "written\n");
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find("vxlib: cannot write standard output"), std::string::npos);
        std::remove(log.c_str());
    }
}

TEST(Exit, WritableOutputKeepsTheStatusAndTheBytes) {
    const auto result = run_driver("putint 7 return 3", "", Output::merged);
    EXPECT_EQ(result.err, "TOTAL: 0H-0M-0S-0us\n7");
    EXPECT_EQ(result.status, 3);
}

// 585 integers of seven digits and one byte fill a 4096-byte buffer
// exactly, so its write fails during the run and the last byte finds an
// empty buffer: only the stream's error flag still tells of the failure,
// and the reason is no longer known.
TEST(Exit, AWriteThatFailedDuringTheRunIsStillAFailure) {
    std::string operations;
    for (int i = 0; i < 585; ++i) operations += "putint 1234567 ";
    const auto result = run_driver(operations + "putch 65 putch 66", "", Output::full);
    EXPECT_EQ(result.err, std::string(vxtest::kEmptyReport) +
                              "vxlib: cannot write standard output: write error\n");
    EXPECT_EQ(result.status, 1);
}

TEST(Exit, NothingToWriteToAClosedOutputIsNoFailure) {
    const auto result = run_driver("", "", Output::closed);
    EXPECT_EQ(result.err, vxtest::kEmptyReport);
    EXPECT_EQ(result.status, 0);
}

}  // namespace
