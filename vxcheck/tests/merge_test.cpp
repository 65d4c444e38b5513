#include <gtest/gtest.h>

#include "merge.hpp"
#include "setup_error.hpp"

using namespace vxcheck;

namespace {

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
    const auto merged = merge_results({part("1/2", {"b", "d"}, 3.0), part("2/2", {"a", "c"}, 5.0)});
    std::vector<std::string> names;
    for (const auto& c : merged.cases)
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(merged.options.shard, "1/1");
    EXPECT_EQ(merged.wall_s, 5.0);
    EXPECT_EQ(merged.target, "riscv64");
}

TEST(Merge, RefusesMixedRuns)
{
    auto other = part("2/2", {"a"}, 1.0);
    other.target = "amd64";
    EXPECT_THROW(merge_results({part("1/2", {"b"}, 1.0), other}), SetupError);
    EXPECT_THROW(merge_results({part("1/2", {"a"}, 1.0), part("2/2", {"a"}, 1.0)}), SetupError);
    EXPECT_THROW(merge_results({}), SetupError);
}

} // namespace
