#include "expected.hpp"

#include <charconv>

namespace vxcheck {

std::optional<int> parse_status(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    const auto last = text.find_last_not_of(" \t\r\n");
    text = text.substr(first, last - first + 1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<Expectation> split_status_line(std::string_view text)
{
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    const auto cut = text.rfind('\n');
    const std::size_t start = cut == std::string_view::npos ? 0 : cut + 1;
    const auto status = parse_status(text.substr(start));
    if (!status)
        return std::nullopt;
    return Expectation{std::string(text.substr(0, start)), *status};
}

std::string with_final_newline(std::string_view output)
{
    std::string text(output);
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text;
}

} // namespace vxcheck
