/*
 * Checks how a run's cases are chosen, on cases made up in memory, so no program is compiled or
 * started. It covers the reading of K/N shards, the split of names over the shards by their hash,
 * and the filter and the list of names that select_cases applies together. The helpers turn names
 * into cases and back, so that an expectation is a plain list of names in order.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "hash.hpp"
#include "selection.hpp"
#include "setup_error.hpp"

using namespace vxcheck;

namespace {

std::vector<Case> named(const std::vector<std::string>& names)
{
    std::vector<Case> cases;
    for (const auto& n : names)
        cases.push_back({n, ProgramKind::c_source, n + ".c", {}, {}, {}, {}, {}, {}});
    return cases;
}

std::vector<std::string> names_of(const std::vector<Case>& cases)
{
    std::vector<std::string> names;
    for (const auto& c : cases)
        names.push_back(c.name);
    return names;
}

TEST(Shard, Parsed)
{
    EXPECT_EQ(parse_shard("1/1").index, 1u);
    EXPECT_EQ(parse_shard("3/8").index, 3u);
    EXPECT_EQ(parse_shard("3/8").count, 8u);
    // The rejected texts cover an index below and above the range, a missing part, letters,
    // trailing characters, a sign and the empty string.
    for (const char* bad : {"0/3", "4/3", "1", "1/", "/3", "a/b", "1/3x", "-1/3", ""})
        EXPECT_THROW(parse_shard(bad), SetupError) << bad;
}

TEST(Shard, EveryCaseInExactlyOneShard)
{
    for (unsigned n : {1u, 2u, 5u}) {
        for (int i = 0; i < 500; ++i) {
            const auto name = fmt::format("dir/case{}", i);
            int shards = 0;
            for (unsigned k = 1; k <= n; ++k)
                shards += in_shard(name, {k, n}) ? 1 : 0;
            EXPECT_EQ(shards, 1) << name;
        }
    }
}

TEST(Shard, DependsOnTheNameAlone)
{
    // The same split on every machine: the name's 64-bit FNV-1a modulo N.
    EXPECT_EQ(fnv1a_64("a") % 3, 0xaf63dc4c8601ec8cu % 3);
    // The hexadecimal digits of the hash add up to 136, which leaves 1 when divided by 3, as the
    // hash itself does. Shards count from 1, so "a" belongs to shard 2 of 3.
    EXPECT_TRUE(in_shard("a", {static_cast<unsigned>(0xaf63dc4c8601ec8cu % 3) + 1, 3}));
    const auto alone = select_cases(named({"x"}), {{}, {}, {2, 7}});
    const auto among = select_cases(named({"a", "b", "x", "y", "z"}), {{}, {}, {2, 7}});
    const bool x_alone = !alone.empty();
    const auto n = names_of(among);
    EXPECT_EQ(x_alone, std::find(n.begin(), n.end(), "x") != n.end());
}

TEST(Selection, FilterAndFailedNames)
{
    const auto cases = named({"add/one", "add/two", "mul/one", "mul/two"});
    Selection by_filter;
    by_filter.filter.emplace("one$");
    EXPECT_EQ(names_of(select_cases(cases, by_filter)),
              (std::vector<std::string>{"add/one", "mul/one"}));
    Selection by_failed;
    // "gone" names no case and is passed over without an error, as happens when a case was deleted
    // since the earlier run.
    by_failed.only = std::set<std::string>{"mul/two", "gone"};
    EXPECT_EQ(names_of(select_cases(cases, by_failed)), (std::vector<std::string>{"mul/two"}));
    Selection both;
    both.filter.emplace("^add");
    both.only = std::set<std::string>{"mul/two"};
    EXPECT_TRUE(select_cases(cases, both).empty());
}

} // namespace
