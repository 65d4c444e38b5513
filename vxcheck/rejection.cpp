/*
 * Reads the patterns a refused build's messages must match and judges a build against them. One
 * line splitter serves both halves: parse_rejection cuts the expectation text into patterns, and
 * judge_rejection cuts the build's messages into the lines they are searched in. An empty
 * Rejection has nothing to match, so then the refusal alone settles the verdict.
 */
#include "rejection.hpp"

#include <fmt/format.h>

namespace vxcheck {

namespace {

// The views point into `text`, which must outlive them. A final newline adds no empty line:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

bool some_line_contains(const std::vector<std::string_view>& lines, const std::regex& pattern)
{
    for (const auto line : lines)
        if (std::regex_search(line.begin(), line.end(), pattern))
            return true;
    return false;
}

} // namespace

std::variant<Rejection, std::string> parse_rejection(std::string_view text,
                                                     std::string_view file_name)
{
    Rejection rejection;
    for (auto line : lines_of(text)) {
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        try {
            rejection.patterns.emplace_back(line.begin(), line.end(), std::regex::extended);
        }
        catch (const std::regex_error& e) {
            return fmt::format("{}: expected a regular expression, found \"{}\" ({})", file_name,
                               line, e.what());
        }
        // Added only once the pattern has compiled, so texts[i] is always the source of
        // patterns[i].
        rejection.texts.emplace_back(line);
    }
    return rejection;
}

CaseResult judge_rejection(const std::string& name, const Rejection& rejection, bool refused,
                           const std::string& messages)
{
    CaseResult result;
    result.name = name;
    if (!refused) {
        result.verdict = Verdict::built;
        result.message =
            fmt::format("built, but {}.build-error says the compiler must refuse it", name);
        return result;
    }
    const auto lines = lines_of(messages);
    // Patterns may match in any order and share a line; the first without a match decides the
    // verdict.
    for (std::size_t i = 0; i < rejection.patterns.size(); ++i) {
        if (some_line_contains(lines, rejection.patterns[i]))
            continue;
        result.verdict = Verdict::wrong_build_error;
        result.message =
            fmt::format("refused, but no line of the build's messages matches \"{}\":\n{}",
                        rejection.texts[i], messages);
        return result;
    }
    return result;
}

} // namespace vxcheck
