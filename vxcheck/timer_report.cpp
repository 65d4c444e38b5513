#include "timer_report.hpp"

#include <charconv>

namespace vxcheck {

namespace {

// Reads a decimal number (a sign allowed) followed by `unit`.
bool read_field(std::string_view& text, std::string_view unit, std::int64_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{})
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.substr(0, unit.size()) != unit)
        return false;
    text.remove_prefix(unit.size());
    return true;
}

std::optional<std::int64_t> parse_total_line(std::string_view line)
{
    constexpr std::string_view prefix = "TOTAL: ";
    if (line.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    line.remove_prefix(prefix.size());
    std::int64_t h = 0, m = 0, s = 0, us = 0;
    if (!read_field(line, "H-", h) || !read_field(line, "M-", m) || !read_field(line, "S-", s) ||
        !read_field(line, "us", us) || !line.empty())
        return std::nullopt;
    return ((h * 60 + m) * 60 + s) * 1000000 + us;
}

} // namespace

std::optional<std::int64_t> total_microseconds(std::string_view error_output)
{
    std::optional<std::int64_t> total;
    while (!error_output.empty()) {
        const auto end = error_output.find('\n');
        auto line = error_output.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (auto value = parse_total_line(line))
            total = value;
        if (end == std::string_view::npos)
            break;
        error_output.remove_prefix(end + 1);
    }
    return total;
}

} // namespace vxcheck
