/*
 * Narrows a suite's cases to those one run takes. choose_cases checks the names of an earlier run
 * against the suite, then calls select_cases twice: first with the regex and the names, where an
 * empty result is an error, then with the shard alone, where it is not. parse_shard turns the
 * option's text into the pair that in_shard tests a hash of the name against.
 */
#include "selection.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "hash.hpp"
#include "name_spelling.hpp"
#include "setup_error.hpp"

namespace vxcheck {

namespace {

// The whole text must be the number: "3x" stops at the x and gives none, as do a sign, a leading
// space, an empty text and a value too large for unsigned.
std::optional<unsigned> parse_unsigned(std::string_view text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::string spelled_names(const std::vector<std::string>& names)
{
    // Twelve names give the first ten and then " and 2 more".
    constexpr std::size_t shown = 10;
    std::string text;
    for (std::size_t i = 0; i < std::min(shown, names.size()); ++i)
        text += (i == 0 ? "" : ", ") + spelled_name(names[i]);
    if (names.size() > shown)
        text += fmt::format(" and {} more", names.size() - shown);
    return text;
}

// The names of an earlier run's results that the suite has no case for.
std::vector<std::string> missing_names(const std::vector<Case>& cases,
                                       const std::set<std::string>& names)
{
    std::set<std::string> found;
    for (const auto& c : cases)
        found.insert(c.name);
    std::vector<std::string> missing;
    for (const auto& n : names)
        if (!found.contains(n))
            missing.push_back(n);
    return missing;
}

} // namespace

Shard parse_shard(std::string_view text)
{
    // Without a slash, substr takes the whole text as the index and the count is 0, so "2" fails
    // the range check below. So does "1/2/3", whose second part does not parse.
    const auto slash = text.find('/');
    const auto index = parse_unsigned(text.substr(0, slash)).value_or(0);
    const auto count =
        slash == std::string_view::npos ? 0 : parse_unsigned(text.substr(slash + 1)).value_or(0);
    if (index < 1 || index > count)
        throw SetupError(fmt::format("--shard: expected K/N with 1 <= K <= N, found \"{}\"", text));
    return {index, count};
}

bool in_shard(std::string_view name, const Shard& shard)
{
    // Remainders start at 0 and shards at 1: with a count of 3, shard 1 takes remainder 0 and
    // shard 3 takes 2, so a name falls in exactly one. The count must not be 0, which parse_shard
    // refuses.
    return fnv1a_64(name) % shard.count == shard.index - 1;
}

std::vector<Case> select_cases(std::vector<Case> cases, const Selection& selection)
{
    std::vector<Case> chosen;
    for (auto& c : cases) {
        if (selection.filter && !std::regex_search(c.name, *selection.filter))
            continue;
        if (selection.only && !selection.only->contains(c.name))
            continue;
        if (!in_shard(c.name, selection.shard))
            continue;
        chosen.push_back(std::move(c));
    }
    return chosen;
}

std::vector<Case> choose_cases(std::vector<Case> cases, const Selection& selection,
                               const SelectionWords& words, std::ostream& err)
{
    const auto& suite = words.suite;
    if (cases.empty())
        throw SetupError(fmt::format("no case selected: {} holds no case", suite));
    if (selection.only) {
        const auto& origin = words.failed.value_or("");
        if (selection.only->empty())
            throw SetupError(
                fmt::format("no case selected: {} holds no case that did not pass", origin));
        const auto missing = missing_names(cases, *selection.only);
        // When only some names are missing the run goes on with the others; when all are, nothing
        // is left to run.
        if (!missing.empty()) {
            const auto line = fmt::format("--failed: no case in {} for {} name{} of {}: {}", suite,
                                          missing.size(), missing.size() == 1 ? "" : "s", origin,
                                          spelled_names(missing));
            if (missing.size() == selection.only->size())
                throw SetupError("no case selected: " + line);
            err << "vxcheck: " << line << "\n";
        }
    }
    // The default shard is 1 of 1, which takes each name, since a remainder by 1 is 0.
    Selection unsharded = selection;
    unsharded.shard = {};
    cases = select_cases(std::move(cases), unsharded);
    // At least one name of the earlier run is known to be in the suite by now, so only the filter
    // can have emptied the list.
    if (cases.empty())
        throw SetupError(fmt::format("no case selected: no case of {} matches --filter \"{}\"{}",
                                     suite, words.filter.value_or(""),
                                     selection.only ? " among the cases of --failed" : ""));
    Selection sharded;
    sharded.shard = selection.shard;
    return select_cases(std::move(cases), sharded);
}

} // namespace vxcheck
