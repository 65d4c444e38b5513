/*
 * Joins the results of a run's shards into one. merge_results first refuses, by SetupError, parts
 * that ran differently or whose shards do not cover 1 to n once each. It then takes the first part
 * as the base, moves the cases of all parts into it, sorts them and checks that no name occurs
 * twice.
 */
#include "merge.hpp"

#include <algorithm>
#include <optional>
#include <iterator>

#include <fmt/format.h>

#include "name_spelling.hpp"
#include "selection.hpp"
#include "setup_error.hpp"

namespace vxcheck {

namespace {

// The quotes keep a given text of none apart from an absent one.
std::string optional_text(const std::optional<std::string>& text)
{
    return text ? "\"" + *text + "\"" : "none";
}

// What a part records of how it ran, in words, so that a difference is
// said as the user gave it.
std::vector<std::pair<std::string, std::string>> run_facts(const RunResults& r)
{
    // check_same_run compares these lists by index, so the order must be the same for each part.
    // An option left out here may differ unnoticed, and the merged results keep the first part's
    // value.
    return {
        {"the target", r.target},
        {"--name", optional_text(r.name)},
        {"--timeout", fmt::format("{}", r.options.timeout_s)},
        {"--status-in-output", r.options.status_in_output ? "on" : "off"},
        {"--filter", optional_text(r.options.filter)},
    };
}

void check_same_run(const MergePart& first, const MergePart& part)
{
    const auto expected = run_facts(first.results);
    const auto found = run_facts(part.results);
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i].second != found[i].second)
            throw SetupError(fmt::format(
                "merge: {} has {} {}, {} has {}: the parts are not one run", first.origin,
                expected[i].first, expected[i].second, part.origin, found[i].second));
}

Shard shard_of(const MergePart& part)
{
    // The error is thrown anew to name the file that the shard came from.
    try {
        return parse_shard(part.results.options.shard);
    }
    catch (const SetupError&) {
        throw SetupError(fmt::format("merge: {}: expected a shard K/N, found \"{}\"", part.origin,
                                     part.results.options.shard));
    }
}

// Every shard k/n of one n, each once.
void check_shards(const std::vector<MergePart>& parts)
{
    // Needs at least one part, which merge_results checks before the call.
    const auto count = shard_of(parts.front()).count;
    std::vector<const MergePart*> holder(count, nullptr);
    for (const auto& part : parts) {
        const auto shard = shard_of(part);
        if (shard.count != count)
            throw SetupError(
                fmt::format("merge: {} is shard {}, {} is shard {}: the parts must share n",
                            parts.front().origin, parts.front().results.options.shard, part.origin,
                            part.results.options.shard));
        // Shards count from 1 and slots from 0: shard 3/4 takes slot 2. The slot points to its
        // part so that a second claim can name both files.
        auto& slot = holder[shard.index - 1];
        if (slot != nullptr)
            throw SetupError(fmt::format("merge: shard {} is both {} and {}",
                                         part.results.options.shard, slot->origin, part.origin));
        slot = &part;
    }
    // Parts 1/3 and 3/3 leave slot 1 empty, and shard 2/3 is reported missing.
    for (unsigned k = 1; k <= count; ++k)
        if (holder[k - 1] == nullptr)
            throw SetupError(fmt::format("merge: shard {}/{} is missing", k, count));
}

} // namespace

RunResults merge_results(std::vector<MergePart> parts)
{
    if (parts.empty())
        throw SetupError("merge: expected at least one results file");
    for (const auto& part : parts)
        check_same_run(parts.front(), part);
    check_shards(parts);
    RunResults merged = parts.front().results;
    // The copied cases go because the loop below adds those of every part, the first included.
    merged.cases.clear();
    merged.options.shard = "1/1";
    std::size_t total = 0;
    for (const auto& part : parts)
        total += part.results.cases.size();
    merged.cases.reserve(total);
    for (auto& part : parts) {
        auto& r = part.results;
        // The longest part counts, not the sum: 10 s and 7 s give 10 s.
        merged.wall_s = std::max(merged.wall_s, r.wall_s);
        // With several interrupted parts, the first in the given order is recorded.
        if (!merged.interrupted)
            merged.interrupted = r.interrupted;
        std::move(r.cases.begin(), r.cases.end(), std::back_inserter(merged.cases));
        r.cases = {};
    }
    sort_by_name(merged.cases);
    // Only neighbours are compared, so this must follow the sort.
    const auto twice = std::adjacent_find(
        merged.cases.begin(), merged.cases.end(),
        [](const CaseResult& a, const CaseResult& b) { return a.name == b.name; });
    if (twice != merged.cases.end())
        throw SetupError(
            fmt::format("merge: the case {} is in more than one file", spelled_name(twice->name)));
    return merged;
}

} // namespace vxcheck
