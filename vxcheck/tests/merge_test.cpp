// `vxcheck merge`: the parts of one run joined, and parts of different
// runs refused in one line that says what differs.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "merge.hpp"
#include "results_json.hpp"
#include "setup_error.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;
using namespace vxcheck::test;

namespace {

// Builds one shard's results in memory. Each case gets a name and otherwise keeps CaseResult's
// defaults, and the target is fixed, so two parts agree until a test changes one. The shard text
// is stored as given, which is how the table below can hold an impossible one such as 2/1.
RunResults part(const std::string& shard, std::vector<std::string> names, double wall_s)
{
    RunResults r;
    r.target = "riscv64";
    r.options.shard = shard;
    r.wall_s = wall_s;
    for (const auto& n : names) {
        CaseResult c;
        c.name = n;
        r.cases.push_back(c);
    }
    return r;
}

TEST(Merge, CasesJoinedAndSorted)
{
    // The names interleave across the two parts: joined without sorting they would come out as b,
    // d, a, c.
    auto second = part("2/2", {"a", "c"}, 5.0);
    second.interrupted = "SIGTERM";
    const auto merged =
        merge_results({{"1.json", part("1/2", {"b", "d"}, 3.0)}, {"2.json", second}});
    std::vector<std::string> names;
    for (const auto& c : merged.cases)
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
    // The two halves together are the whole run, so the result counts as shard 1 of 1.
    EXPECT_EQ(merged.options.shard, "1/1");
    // The wall time is the longest of the parts, 5.0, not the sum 8.0.
    EXPECT_EQ(merged.wall_s, 5.0);
    EXPECT_EQ(merged.target, "riscv64");
    // Only the second part was interrupted, and that is enough to mark the whole.
    EXPECT_EQ(merged.interrupted, "SIGTERM");
}

class MergeCommand : public ::testing::Test {
protected:
    // The parts written as files, merged by vxcheck.
    ProcessOutcome merge(const std::vector<RunResults>& parts)
    {
        std::vector<std::string> args = {"merge"};
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // Files are numbered from 1 in the order of the parts. The expected messages rely on
            // it through file(k), so both places must change together.
            const auto file = dir.path() / fmt::format("p{}.json", i + 1);
            write_results_file(file, parts[i]);
            args.push_back(file.string());
        }
        args.insert(args.end(), {"-o", (dir.path() / "merged.json").string()});
        return run_vxcheck(args);
    }

    std::string file(int k) const { return (dir.path() / fmt::format("p{}.json", k)).string(); }

    // GoogleTest builds a new fixture for each test, so each test has its own folder. The rows of
    // one table share it: a later row overwrites p1.json and p2.json, and a p3.json left behind
    // does no harm because only the files of the current row are passed.
    TempDir dir;
};

TEST_F(MergeCommand, PartsOfDifferentRunsAreRefused)
{
    // Takes the results by value and returns the changed copy, so a and b stay the same for the
    // rows that follow.
    const auto with = [](RunResults r, auto change) {
        change(r);
        return r;
    };
    // These two differ only in shard and case name, which parts of one run may do. The change made
    // in a row is therefore the one thing that can be refused.
    const auto a = part("1/2", {"a"}, 1);
    const auto b = part("2/2", {"b"}, 1);
    struct Row {
        std::vector<RunResults> parts;
        std::string message;
    };
    // In the first four rows only the second part is changed, so the first value in the message is
    // the fixed target or an option's default, such as 10 for the timeout. Changing such a default
    // means changing the text here.
    const std::vector<Row> table = {
        {{a, with(b, [](RunResults& r) { r.target = "amd64"; })},
         fmt::format("{} has the target riscv64, {} has amd64", file(1), file(2))},
        {{a, with(b, [](RunResults& r) { r.options.timeout_s = 2.5; })},
         fmt::format("{} has --timeout 10, {} has 2.5", file(1), file(2))},
        {{a, with(b, [](RunResults& r) { r.options.status_in_output = true; })},
         fmt::format("{} has --status-in-output off, {} has on", file(1), file(2))},
        {{a, with(b, [](RunResults& r) { r.options.filter = "^x"; })},
         fmt::format("{} has --filter none, {} has \"^x\"", file(1), file(2))},
        {{with(a, [](RunResults& r) { r.name = "gcc"; }),
          with(b, [](RunResults& r) { r.name = "clang"; })},
         fmt::format("{} has --name \"gcc\", {} has \"clang\"", file(1), file(2))},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.message);
        const auto outcome = merge(row.parts);
        EXPECT_EQ(outcome.exit_status, 2);
        // The whole of stderr is compared, so an extra line or a second complaint fails the row
        // too.
        EXPECT_EQ(outcome.err, "vxcheck: merge: " + row.message + ": the parts are not one run\n");
    }
}

TEST_F(MergeCommand, ShardsMustAllBeThereAndShareN)
{
    struct Row {
        std::vector<RunResults> parts;
        std::string message;
    };
    // Each row breaks one rule and keeps the others, so that no other check can answer first. The
    // doubled 1/2 comes with a 2/2, so no shard is missing, and the repeated case b sits in a
    // complete pair of shards. In 2/1 the K is greater than N.
    const std::vector<Row> table = {
        {{part("1/3", {"a"}, 1), part("2/3", {"b"}, 1)}, "merge: shard 3/3 is missing"},
        {{part("1/2", {"a"}, 1), part("2/3", {"b"}, 1)},
         fmt::format("merge: {} is shard 1/2, {} is shard 2/3: the parts must share n", file(1),
                     file(2))},
        {{part("1/2", {"a"}, 1), part("1/2", {"b"}, 1), part("2/2", {"c"}, 1)},
         fmt::format("merge: shard 1/2 is both {} and {}", file(1), file(2))},
        {{part("2/1", {"a"}, 1)},
         fmt::format("merge: {}: expected a shard K/N, found \"2/1\"", file(1))},
        {{part("1/2", {"a", "b"}, 1), part("2/2", {"b"}, 1)},
         "merge: the case b is in more than one file"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.message);
        const auto outcome = merge(row.parts);
        EXPECT_EQ(outcome.exit_status, 2);
        EXPECT_EQ(outcome.err, "vxcheck: " + row.message + "\n");
    }
    auto jobs = part("2/2", {"b"}, 1);
    jobs.options.jobs = 64; // another machine's processors change no verdict
    const auto outcome = merge({part("1/2", {"a"}, 1), jobs});
    EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
    // One case from each part: the merged file is read back to show that the output was written,
    // not just that the exit status was 0.
    EXPECT_EQ(read_results_file(dir.path() / "merged.json").cases.size(), 2u);
}

} // namespace
