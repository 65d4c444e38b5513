#include "selection.hpp"

#include <charconv>

#include <fmt/format.h>

#include "hash.hpp"
#include "setup_error.hpp"

namespace vxcheck {

namespace {

std::optional<unsigned> parse_unsigned(std::string_view text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

Shard parse_shard(std::string_view text)
{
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

} // namespace vxcheck
