/*
 * Scans the error text line by line and keeps the total of the last line that has the full form of
 * a total line. Each line is a view that read_field shortens from the front, one number and unit
 * at a time, before checked_total combines the four numbers.
 */
#include "timer_report.hpp"

#include <charconv>

namespace vxcheck {

namespace {

// Reads a decimal number (a sign allowed) followed by `unit`; a number
// beyond 64 bits is read as none.
bool read_field(std::string_view& text, std::string_view unit, std::optional<std::int64_t>& value)
{
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // An out-of-range number still moves end past all its digits, so the line keeps its form and
    // counts as a total line without a value. Only text with no number is refused here.
    if (error != std::errc{} && error != std::errc::result_out_of_range)
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    // substr gives a shorter view when too little text is left, so a cut-off line fails the
    // comparison without reading past its end.
    if (text.substr(0, unit.size()) != unit)
        return false;
    text.remove_prefix(unit.size());
    value = error == std::errc{} ? std::optional(number) : std::nullopt;
    return true;
}

// ((h * 60 + m) * 60 + s) * 1000000 + us, or none when it does not fit.
std::optional<std::int64_t> checked_total(std::optional<std::int64_t> h,
                                          std::optional<std::int64_t> m,
                                          std::optional<std::int64_t> s,
                                          std::optional<std::int64_t> us)
{
    std::int64_t total = 0;
    // The empty checks come first because the later operands dereference the values. For
    // 1H-2M-3S-4us the steps give 60, 62, 3720, 3723, 3723000000 and 3723000004.
    if (!h || !m || !s || !us || __builtin_mul_overflow(*h, 60, &total) ||
        __builtin_add_overflow(total, *m, &total) || __builtin_mul_overflow(total, 60, &total) ||
        __builtin_add_overflow(total, *s, &total) ||
        __builtin_mul_overflow(total, 1000000, &total) ||
        __builtin_add_overflow(total, *us, &total))
        return std::nullopt;
    return total;
}

// Whether the line is "TOTAL: <h>H-<m>M-<s>S-<us>us"; its total is none
// when it does not fit 64 bits.
bool parse_total_line(std::string_view line, std::optional<std::int64_t>& total)
{
    constexpr std::string_view prefix = "TOTAL: ";
    if (line.substr(0, prefix.size()) != prefix)
        return false;
    line.remove_prefix(prefix.size());
    std::optional<std::int64_t> h, m, s, us;
    // Text left after "us" disqualifies the line. On each refusal total is untouched, so the
    // caller keeps what an earlier line gave.
    if (!read_field(line, "H-", h) || !read_field(line, "M-", m) || !read_field(line, "S-", s) ||
        !read_field(line, "us", us) || !line.empty())
        return false;
    total = checked_total(h, m, s, us);
    return true;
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
        // The return value is not needed: other lines leave total alone, and a later total line
        // replaces it, even with none.
        parse_total_line(line, total);
        // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would
        // never end.
        if (end == std::string_view::npos)
            break;
        error_output.remove_prefix(end + 1);
    }
    return total;
}

} // namespace vxcheck
