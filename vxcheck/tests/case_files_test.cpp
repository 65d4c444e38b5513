// Files that exist and cannot be read: named with the system's reason,
// never taken as empty.  As root every file can be read, so the runs that
// need an unreadable file run vxcheck as an ordinary user: in a user
// namespace of its own, owner of the files but without root's powers.
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "file_text.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

using vxcheck::test::TempDir;

vxcheck::ProcessOutcome run_unprivileged(const std::vector<std::string>& words)
{
    vxcheck::ProcessRequest request;
    request.argv = {"unshare", "--user", "--map-user=1000"};
    request.argv.insert(request.argv.end(), words.begin(), words.end());
    request.environment = vxcheck::full_environment();
    request.timeout = std::chrono::minutes(2);
    return vxcheck::run_process(request);
}

bool user_namespaces_work()
{
    const auto probe = run_unprivileged({"true"});
    return probe.exit_status == 0;
}

std::string error_of(auto action)
{
    try {
        action();
    }
    catch (const vxcheck::FileError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(FileText, AFileThatCannotBeReadIsAnErrorWithTheReason)
{
    TempDir dir;
    const auto absent = dir.path() / "absent";
    EXPECT_EQ(error_of([&] { vxcheck::read_file(absent); }),
              absent.string() + ": cannot open: No such file or directory");
    // a folder opens, and its read fails
    EXPECT_EQ(error_of([&] { vxcheck::read_file(dir.path()); }),
              dir.path().string() + ": cannot read: Is a directory");
    EXPECT_EQ(error_of([&] { vxcheck::write_file(dir.path() / "no/such/file", "x"); }),
              (dir.path() / "no/such/file").string() + ": cannot write: No such file or directory");
    EXPECT_EQ(error_of([] { vxcheck::write_file("/dev/full", "x"); }),
              "/dev/full: cannot write: No space left on device");
    vxcheck::write_file(dir.path() / "text", std::string("a\0b", 3));
    EXPECT_EQ(vxcheck::read_file(dir.path() / "text"), std::string("a\0b", 3));
}

// The build cache names the reason of a file it could not read from errno.
TEST(FileText, AFileReadOrNoneLeavesTheReasonInErrno)
{
    TempDir dir;
    errno = 0;
    EXPECT_EQ(vxcheck::read_file_or_none(dir.path() / "absent"), std::nullopt);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(vxcheck::read_file_or_none(dir.path()), std::nullopt);
    EXPECT_EQ(errno, EISDIR);
    vxcheck::write_file(dir.path() / "text", "bytes");
    EXPECT_EQ(vxcheck::read_file_or_none(dir.path() / "text"), "bytes");
}

// The output is capped at --output-limit, so an expected file can be read
// only as far as an output within the cap can match it; a longer one is a
// wrong output whose first difference is still shown as it is, and whose
// diff, all but its first line, says why it is not shown.
TEST(ExpectedFiles, AHugeExpectedFileIsComparedInBoundedMemory)
{
    const auto host = vxcheck::test::targets_under_test().front();
    TempDir dir;
    const auto suite = dir.path() / "suite";
    vxcheck::test::write_file(suite / "short", "#!/bin/sh\necho x\n");
    fs::permissions(suite / "short", fs::perms::owner_all);
    // 512 MiB that take no room on the disk: "x\n", then NUL bytes
    vxcheck::test::write_file(suite / "short.out", "x\n");
    fs::resize_file(suite / "short.out", 512u << 20);
    const auto outcome = vxcheck::test::run_vxcheck(
        {"--target", host.arch, "--vxlib", host.build_tree, "-q", "--diff", "--json",
         (dir.path() / "results.json").string(), suite.string()});
    EXPECT_EQ(outcome.exit_status, 1) << outcome.err;
    struct rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LE(usage.ru_maxrss, 128 << 10) << "kilobytes at most resident in vxcheck";
    const auto results =
        nlohmann::json::parse(vxcheck::test::read_file(dir.path() / "results.json"));
    const auto& result = results.at("cases").at(0);
    EXPECT_EQ(result.at("verdict"), "wrong-output");
    std::string hundred_nuls;
    for (int i = 0; i < 100; ++i)
        hundred_nuls += "\\x00";
    EXPECT_EQ(result.at("message"),
              "first difference at line 2, column 1 (byte offset 2):\n"
              "  expected line 2: \"" +
                  hundred_nuls +
                  "\"... (no newline at end)\n"
                  "  actual   line 2: (end of output)\n"
                  "(no diff: the expected output, 536870912 bytes, is longer than the "
                  "output limit of 16777216)\n");
}

class UnreadableFiles : public testing::Test {
protected:
    void SetUp() override
    {
        if (!user_namespaces_work())
            GTEST_SKIP() << "no user namespaces: unshare --user cannot run";
        host_ = vxcheck::test::targets_under_test().front();
    }

    // A case that is a script: it needs no compiler.
    fs::path suite_with_script(const std::string& name, const std::string& script)
    {
        const auto suite = dir_.path() / "suite";
        vxcheck::test::write_file(suite / name, "#!/bin/sh\n" + script);
        fs::permissions(suite / name, fs::perms::owner_all);
        return suite;
    }

    vxcheck::ProcessOutcome run(const std::vector<std::string>& args)
    {
        std::vector<std::string> words = {
            VXCHECK_PATH,     "--target", host_.arch, "--vxlib",
            host_.build_tree, "-q",       "--json",   (dir_.path() / "results.json").string()};
        words.insert(words.end(), args.begin(), args.end());
        return run_unprivileged(words);
    }

    nlohmann::json only_case()
    {
        const auto results =
            nlohmann::json::parse(vxcheck::test::read_file(dir_.path() / "results.json"));
        EXPECT_EQ(results.at("cases").size(), 1u);
        return results.at("cases").at(0);
    }

    TempDir dir_;
    vxcheck::test::TargetUnderTest host_;
};

TEST_F(UnreadableFiles, ACaseFileThatCannotBeReadIsNoExpectedWithTheReason)
{
    struct Row {
        const char* file;
        const char* script;
    };
    const Row rows[] = {
        {"quiet.out", ""}, // read as empty, it would pass
        {"quiet.status", ""},
        {"quiet.in", "cat\n"}, // not "cannot start" the program
        {"quiet.build-error", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const auto suite = suite_with_script("quiet", row.script);
        if (row.file != std::string("quiet.build-error"))
            vxcheck::test::write_file(suite / "quiet.out", "");
        vxcheck::test::write_file(suite / row.file, "0\n");
        fs::permissions(suite / row.file, fs::perms::none);
        const auto outcome = run({suite.string()});
        EXPECT_EQ(outcome.exit_status, 1) << outcome.out << outcome.err;
        const auto result = only_case();
        EXPECT_EQ(result.at("verdict"), "no-expected");
        EXPECT_EQ(result.at("message"),
                  (suite / row.file).string() + ": cannot open: Permission denied");
        fs::remove_all(suite);
    }
}

TEST_F(UnreadableFiles, AVxlibTreeThatCannotBeReadIsOneLine)
{
    const auto tree = dir_.path() / "tree";
    vxcheck::test::write_file(tree / "CMakeCache.txt", "");
    fs::permissions(tree, fs::perms::none);
    const auto suite = suite_with_script("quiet", "");
    const auto outcome = run_unprivileged({VXCHECK_PATH, "--vxlib", tree.string(), suite.string()});
    EXPECT_EQ(outcome.exit_status, 2);
    EXPECT_FALSE(outcome.signal.has_value());
    EXPECT_EQ(outcome.err, "vxcheck: --vxlib " + tree.string() + ": cannot read " +
                               (tree / "CMakeCache.txt").string() + ": Permission denied\n");
    fs::permissions(tree, fs::perms::owner_all);
}

TEST_F(UnreadableFiles, ASuiteThatCannotBeReachedIsOneLine)
{
    const auto locked = dir_.path() / "locked";
    fs::create_directories(locked / "suite");
    fs::permissions(locked, fs::perms::none);
    const auto outcome = run_unprivileged({VXCHECK_PATH, (locked / "suite").string()});
    EXPECT_EQ(outcome.exit_status, 2);
    EXPECT_EQ(outcome.err, "vxcheck: " + (locked / "suite").string() + ": Permission denied\n");
    fs::permissions(locked, fs::perms::owner_all);
}

} // namespace
