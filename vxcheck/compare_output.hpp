// Where two outputs differ, shown so that a reader sees every byte.
#ifndef VXCHECK_COMPARE_OUTPUT_HPP
#define VXCHECK_COMPARE_OUTPUT_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vxcheck {

// What follows the bytes of a text that were read: a text longer than any
// output that can match it is read only so far.
struct UnreadTail {
    std::uint64_t bytes = 0;
    bool has_newline = false;
};

struct Difference {
    std::size_t offset;             // of the first differing byte (or of the shorter one's end)
    std::size_t line;               // numbered from 1
    std::size_t column;             // byte in that line, from 1
    std::string_view expected_line; // the line, with its newline if it has one
    std::string_view actual_line;
};

std::optional<Difference> first_difference(std::string_view expected, std::string_view actual);

// A line in double quotes with the invisible spelled out: \t, \r, \\, \",
// trailing spaces as \x20, other control and non-ASCII bytes as \xNN.
// The newline ending the line is left out; a line without one says so.
std::string visible_line(std::string_view line);

// At most `width` bytes of the line around `column`, marked with "..."
// where it was cut, so that a line of a megabyte is shown in one screen.
std::string visible_excerpt(std::string_view line, std::size_t column, std::size_t width = 100);

// The message of a wrong output: the first differing line of both, numbered.
// An expected text known by its first bytes (`unread` set) is shown as the
// whole would be, as long as the bytes read go past the actual output by
// half an excerpt.
std::string describe_difference(std::string_view expected, std::string_view actual,
                                const std::optional<UnreadTail>& unread = std::nullopt);

// A whole unified diff of the two, lines shown visibly.  Outputs of more
// than `max_lines` lines get a note instead, since a diff's time grows
// with the product of length and difference.
std::string unified_diff(std::string_view expected, std::string_view actual,
                         std::size_t max_lines = 20000);

} // namespace vxcheck

#endif
