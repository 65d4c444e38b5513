/*
 * Reads rules that give points to cases by glob and looks up a case's points in them. The text is
 * cut into lines, and each line that is neither blank nor a comment is split into pattern and
 * number and appended to the rules. Their order carries meaning, because the lookup searches from
 * the end.
 */
#include "weights.hpp"

#include <charconv>
#include <cmath>
#include <optional>

#include <fmt/format.h>
#include <fnmatch.h>

#include "file_text.hpp"
#include "setup_error.hpp"

namespace vxcheck {

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::optional<double> parse_points(std::string_view text)
{
    double value = 0;
    // from_chars stops at the first character it can't use, so the end is compared to refuse "2x";
    // it also accepts "inf" and "nan", which isfinite refuses.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0)
        return std::nullopt;
    return value;
}

WeightRule parse_rule(std::string_view line, const std::string& where)
{
    // Splitting at the last blank lets a pattern contain blanks: "a b* 2.5" gives "a b*" and 2.5.
    const auto gap = line.find_last_of(" \t");
    const auto points = gap == std::string_view::npos ? std::optional<double>()
                                                      : parse_points(line.substr(gap + 1));
    const auto pattern =
        gap == std::string_view::npos ? std::string_view() : trimmed(line.substr(0, gap));
    if (!points || pattern.empty())
        throw SetupError(
            fmt::format("{}: expected PATTERN POINTS (points a number of at least 0), found \"{}\"",
                        where, line));
    return {std::string(pattern), *points};
}

} // namespace

double Weights::points(std::string_view case_name) const
{
    const std::string name(case_name);
    // With flags 0 a '*' also matches '/', so "slow*" covers "slow/deep/x".
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule)
        if (::fnmatch(rule->pattern.c_str(), name.c_str(), 0) == 0)
            return rule->points;
    return 1;
}

Weights parse_weights(std::string_view text, const std::string& origin)
{
    Weights weights;
    std::size_t number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before the skip, so that errors give the line's number in the file.
        ++number;
        if (line.empty() || line.front() == '#')
            continue;
        weights.rules.push_back(parse_rule(line, fmt::format("{}:{}", origin, number)));
    }
    return weights;
}

Weights read_weights_file(const std::filesystem::path& path)
{
    return parse_weights(read_file(path), path.string());
}

} // namespace vxcheck
