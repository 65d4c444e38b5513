// What only the end of a process shows: the report's place before the
// buffered output, the exit status, and output that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <string>

#include "driver.hpp"

namespace {

using vxtest::lines_of;
using vxtest::Output;
using vxtest::run_driver;
using vxtest::run_process;
using vxtest::TempFile;

TEST(Exit, ReportComesBeforeBufferedOutputInOneFile)
{
    const auto result = run_driver("putint 7 putch 10 putfarray 1 3f800000", "", Output::merged);
    EXPECT_EQ(result.err, "TOTAL: 0H-0M-0S-0us\n7\n1: 0x1p+0\n");
    EXPECT_EQ(result.status, 0);
}

// Functions that the program registers with atexit run before the report.
TEST(Exit, AtexitFunctionsOfTheProgramRunBeforeTheReport)
{
    const auto result = run_driver("putint 7 atexit", "", Output::merged);
    EXPECT_EQ(result.err, std::string("atexit function\n") + vxtest::kEmptyReport + "7");
}

TEST(Exit, ExitStatusIsPassedThroughAndTheReportStillWritten)
{
    const auto result = run_driver("putint 5 exit 3");
    EXPECT_EQ(result.out, "5");
    EXPECT_EQ(result.err, vxtest::kEmptyReport);
    EXPECT_EQ(result.status, 3);
}

TEST(Exit, AnImmediateExitWritesNoReport)
{
    for (const char* way : {"_exit", "quick_exit"}) {
        SCOPED_TRACE(way);
        const auto result =
            run_driver(std::string("clock 0 0 start 1 clock 1 0 stop 2 ") + way + " 4");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 4);
    }
}

TEST(Exit, UnwritableOutputEndsWithStatusOne)
{
    struct Case {
        const char* name;
        std::string operations;
        Output output;
        const char* error;
    };
    std::string large; // more than any stdio buffer, so a write fails mid-run
    for (int i = 0; i < 5000; ++i)
        large += "putint 1234567 ";
    const std::vector<Case> cases = {
        {"full device", "putint 7", Output::full, "No space left on device"},
        {"full device, failing during the run", large, Output::full, "No space left on device"},
        {"closed", "putint 7", Output::closed, "Bad file descriptor"},
    };
    for (const auto& c : cases) {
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
// it chose is kept: the process sees the status's low eight bits.
TEST(Exit, UnwritableOutputLosesNoOtherStreamAndKeepsAFailingStatus)
{
    const struct {
        const char* returned;
        int status;
    } cases[] = {{"3", 3}, {"0", 1}, {"-1", 255}, {"256", 1}, {"512", 1}, {"257", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.returned);
        const TempFile log;
        const auto result = run_driver(
            "log " + log.path() + " written putint 7 return " + c.returned, "", Output::full);
        EXPECT_EQ(log.contents(), "written\n");
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find("vxlib: cannot write standard output"), std::string::npos);
    }
}

// The other streams are written out before standard output, as the C
// library's exit writes them, and the message follows their data.
TEST(Exit, OtherStreamsAreWrittenOutBeforeTheFailureMessage)
{
    const auto result = run_driver("logerr kept putint 7", "", Output::full);
    EXPECT_EQ(result.err, std::string(vxtest::kEmptyReport) +
                              "kept\n"
                              "vxlib: cannot write standard output: No space left on device\n");
    EXPECT_EQ(result.status, 1);
}

// A write past the file size limit ends the process by its signal, as it
// would without the library, but only after the other streams are written.
TEST(Exit, AFileSizeLimitOnOutputLosesNoOtherStream)
{
    const TempFile log;
    std::string large;
    for (int i = 0; i < 100; ++i)
        large += " putint 1234567";
    const auto result = run_driver("fsize 64 log " + log.path() + " written" + large);
    EXPECT_EQ(log.contents(), "written\n");
    EXPECT_EQ(result.status, 128 + SIGXFSZ);
}

// A standard descriptor closed at start is held by a stand-in that fails
// as a closed one does, so that no file the program opens takes its place.
TEST(Exit, AClosedStandardDescriptorIsNotTakenByTheProgramsFiles)
{
    {
        SCOPED_TRACE("standard output");
        const TempFile log;
        const auto result =
            run_driver("log " + log.path() + " written putint 7", "", Output::closed);
        EXPECT_EQ(log.contents(), "written\n");
        EXPECT_NE(result.err.find("Bad file descriptor"), std::string::npos) << result.err;
        EXPECT_EQ(result.status, 1);
    }
    {
        SCOPED_TRACE("standard error");
        const TempFile log;
        const auto result = run_driver("log " + log.path() + " written start 1 stop 2 putint 7", "",
                                       Output::error_closed);
        EXPECT_EQ(log.contents(), "written\n");
        EXPECT_EQ(result.out, "7");
        EXPECT_EQ(result.status, 0);
    }
    {
        SCOPED_TRACE("standard input");
        const TempFile data;
        data.write_all("5\n");
        const auto result =
            run_process(VXDRIVER_PATH, {"data", data.path(), "getint"}, std::nullopt);
        EXPECT_EQ(result.out, "0\n");
        EXPECT_EQ(result.err, vxtest::kEmptyReport);
        EXPECT_EQ(result.status, 0);
    }
}

// exit from a signal handler that interrupted a write to standard output
// is the program's fault, but the exit hook must not wait for the stream
// that the write holds: the process ends with its status and its log kept.
// Without that care a few runs in a hundred hang.
TEST(Exit, ExitFromASignalHandlerThatInterruptedAWriteDoesNotHang)
{
    int hung = 0;
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const TempFile log;
        try {
            const auto result = vxtest::run_process(
                VXDRIVER_PATH, {"log", log.path(), "written", "exit-on-signal", "5"}, "",
                Output::separate, 10);
            EXPECT_EQ(result.status, 5);
            EXPECT_EQ(result.err, vxtest::kEmptyReport);
            EXPECT_EQ(log.contents(), "written\n");
        }
        catch (const std::runtime_error&) {
            ++hung;
        }
    }
    EXPECT_EQ(hung, 0) << hung << " of 100 runs did not end";
}

// The stand-in needs no file: where /dev/null cannot be opened, a closed
// standard output still does not become the program's log.
TEST(Exit, AClosedStandardDescriptorIsHeldWithoutTheNullDevice)
{
#ifndef WITHOUT_DEV_NULL_PATH
    GTEST_SKIP() << "the programs run under an emulator";
#else
    const TempFile log;
    const auto result = run_process(
        WITHOUT_DEV_NULL_PATH, {VXDRIVER_PATH, "log", log.path(), "written", "putint", "7"}, "");
    if (result.status == 77)
        GTEST_SKIP() << "no mount namespace can be made here";
    EXPECT_EQ(log.contents(), "written\n");
    EXPECT_NE(result.err.find("vxlib: cannot write standard output: Bad file descriptor"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.status, 1);
#endif
}

TEST(Exit, WritableOutputKeepsTheStatusAndTheBytes)
{
    const auto result = run_driver("putint 7 return 3", "", Output::merged);
    EXPECT_EQ(result.err, "TOTAL: 0H-0M-0S-0us\n7");
    EXPECT_EQ(result.status, 3);
}

// 585 integers of seven digits and one byte fill a 4096-byte buffer
// exactly, so its write fails during the run and the last byte finds an
// empty buffer.
std::string fills_the_buffer_then_two_bytes()
{
    std::string operations;
    for (int i = 0; i < 585; ++i)
        operations += "putint 1234567 ";
    return operations + "putch 65 putch 66";
}

// Only the stream's error flag still tells of the failure, and its reason
// is no longer known.
TEST(Exit, AWriteThatFailedDuringTheRunIsStillAFailure)
{
    const auto result = run_driver(fills_the_buffer_then_two_bytes(), "", Output::full);
    EXPECT_EQ(result.err, std::string(vxtest::kEmptyReport) +
                              "vxlib: cannot write standard output: a write failed earlier in "
                              "the run\n");
    EXPECT_EQ(result.status, 1);
}

// Another stream that fails at exit, on a pipe that nobody reads, lends
// standard output none of its reason.
TEST(Exit, TheReasonGivenIsStandardOutputsOwn)
{
    const struct {
        const char* name;
        std::string operations;
        const char* reason;
    } cases[] = {
        {"failing at exit", "brokenpipe lost putint 7", "No space left on device"},
        {"failed earlier in the run", "brokenpipe lost " + fills_the_buffer_then_two_bytes(),
         "a write failed earlier in the run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_driver(c.operations, "", Output::full);
        EXPECT_EQ(result.err, std::string(vxtest::kEmptyReport) +
                                  "vxlib: cannot write standard output: " + c.reason + "\n");
        EXPECT_EQ(result.status, 1);
    }
}

// A plug-in that takes in the archive and is unloaded writes its report
// at the unload and leaves the host's output and status alone; one that
// stays loaded checks standard output at exit, as a program does.
TEST(Exit, APlugInThatTakesInTheLibraryLeavesItsHostWhole)
{
    const struct {
        const char* name;
        std::vector<std::string> args;
        Output output;
        const char* out;
        std::string err;
        int status;
    } cases[] = {
        {"unloaded",
         {DLOPEN_PLUGIN_PATH},
         Output::separate,
         "42host done\n",
         vxtest::kEmptyReport,
         0},
        {"unloaded, output failing",
         {DLOPEN_PLUGIN_PATH},
         Output::full,
         "",
         vxtest::kEmptyReport,
         0},
        {"kept",
         {DLOPEN_PLUGIN_PATH, "keep"},
         Output::separate,
         "42host done\n",
         vxtest::kEmptyReport,
         0},
        {"kept, output failing",
         {DLOPEN_PLUGIN_PATH, "keep"},
         Output::full,
         "",
         std::string(vxtest::kEmptyReport) +
             "vxlib: cannot write standard output: No space left on device\n",
         1},
        // The host's closed descriptors stay its own.
        {"unloaded, output closed",
         {DLOPEN_PLUGIN_PATH, "probe"},
         Output::closed,
         "",
         std::string("descriptor 1 closed\n") + vxtest::kEmptyReport,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_process(DLOPEN_HOST_PATH, c.args, "", c.output);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, c.status);
    }
}

// Every copy of the library keeps its own timers, even where the dynamic
// linker lets it see another's symbols: the host's (linked with -rdynamic)
// and an earlier plug-in's (loaded with RTLD_GLOBAL).  Each plug-in's copy
// writes its report alone at exit, before the host's; the host's copy
// checks standard output and keeps the host's status.
TEST(Exit, PlugInsThatTakeInTheLibraryKeepTheirOwnTimersAndLeaveTheHostItsStatus)
{
    const std::string reports =
        "Timer@0020-0021: 0H-0M-3S-0us\nTOTAL: 0H-0M-3S-0us\n"
        "Timer@0010-0011: 0H-0M-2S-0us\nTOTAL: 0H-0M-2S-0us\n"
        "Timer@0001-0002: 0H-0M-1S-0us\nTimer@0003-0004: 0H-0M-4S-0us\nTOTAL: 0H-0M-5S-0us\n";
    const struct {
        const char* name;
        Output output;
        const char* out;
        std::string err;
    } cases[] = {
        {"output written", Output::separate, "7 host done\n", reports},
        {"output failing", Output::full, "",
         reports + "vxlib: cannot write standard output: No space left on device\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_process(
            TIMING_HOST_PATH, {DLOPEN_PLUGIN_PATH, DLOPEN_PLUGIN_B_PATH, "3"}, "", c.output);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, 3);
    }
}

// A host that keeps its symbols to itself hides its copy from the plug-ins'
// copies, which then check standard output only after its copy has: its
// report and its status stay whole.  The plug-ins read the real clock.
TEST(Exit, PlugInsThatCannotSeeTheHostsCopyStillLeaveItItsStatus)
{
    const auto result = run_process(
        UNEXPORTED_HOST_PATH, {DLOPEN_PLUGIN_PATH, DLOPEN_PLUGIN_B_PATH, "3"}, "", Output::full);
    const auto lines = lines_of(result.err);
    ASSERT_EQ(lines.size(), 8u) << result.err;
    EXPECT_EQ(lines[0].rfind("Timer@0020-0021: ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("Timer@0010-0011: ", 0), 0u);
    EXPECT_EQ(lines[4], "Timer@0001-0002: 0H-0M-1S-0us");
    EXPECT_EQ(lines[5], "Timer@0003-0004: 0H-0M-4S-0us");
    EXPECT_EQ(lines[6], "TOTAL: 0H-0M-5S-0us");
    EXPECT_EQ(lines[7], "vxlib: cannot write standard output: No space left on device");
    EXPECT_EQ(result.status, 3);
}

// The C++ library writes out std::cout at exit; the report still comes
// first, and a failure keeps its reason.
TEST(Exit, AProgramWithIostreamGetsTheReportFirst)
{
    const auto merged = run_process(IOSTREAM_PROGRAM_PATH, {}, "", Output::merged);
    EXPECT_EQ(merged.err, std::string(vxtest::kEmptyReport) + "7 and 8\n");
    EXPECT_EQ(merged.status, 0);
    const auto full = run_process(IOSTREAM_PROGRAM_PATH, {}, "", Output::full);
    EXPECT_EQ(full.err, std::string(vxtest::kEmptyReport) +
                            "vxlib: cannot write standard output: No space left on device\n");
    EXPECT_EQ(full.status, 1);
}

TEST(Exit, NothingToWriteToAClosedOutputIsNoFailure)
{
    const auto result = run_driver("", "", Output::closed);
    EXPECT_EQ(result.err, vxtest::kEmptyReport);
    EXPECT_EQ(result.status, 0);
}

} // namespace
