/*
 * Finds where an expected and an actual output first differ and renders lines so that invisible
 * bytes can be read. first_difference returns views of the lines around that place, and
 * describe_difference turns them into a message through show and excerpt. unified_diff splits both
 * outputs into lines, lets the dtl library compare them and prints the result through VisibleDiff.
 * Lines are passed around as views, so both texts must outlive whatever is made from them.
 */
#include "compare_output.hpp"

#include <algorithm>
#include <sstream>
#include <vector>

#include <dtl/dtl.hpp>
#include <fmt/format.h>

namespace vxcheck {

namespace {

// The line from start up to and including its newline, or up to the end of the text if none
// follows. Empty only when start is at or past the end.
std::string_view line_at(std::string_view text, std::size_t start)
{
    if (start >= text.size())
        return {};
    const auto end = text.find('\n', start);
    return text.substr(start,
                       end == std::string_view::npos ? std::string_view::npos : end - start + 1);
}

void append_byte(std::string& out, unsigned char c)
{
    switch (c) {
    case '\t':
        out += "\\t";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '"':
        out += "\\\"";
        return;
    default:
        break;
    }
    // Works byte by byte, so a UTF-8 character appears as its bytes: é becomes \xc3\xa9.
    if (c < 0x20 || c >= 0x7f)
        out += fmt::format("\\x{:02x}", c);
    else
        out += static_cast<char>(c);
}

std::string escape(std::string_view body)
{
    // Only the spaces after the last other byte are spelled out: "a b" followed by two spaces
    // becomes a b\x20\x20. A line of nothing but spaces has none to keep plain.
    const auto last = body.find_last_not_of(' ');
    const std::size_t kept = last == std::string_view::npos ? 0 : last + 1;
    std::string out;
    for (std::size_t i = 0; i < kept; ++i)
        append_byte(out, static_cast<unsigned char>(body[i]));
    for (std::size_t i = kept; i < body.size(); ++i)
        out += "\\x20";
    return out;
}

// Quoted, appended piece by piece: GCC 12 warns falsely about restrict
// on a literal added to a temporary string.
std::string quoted(std::string_view body)
{
    std::string out = "\"";
    out += escape(body);
    out += '"';
    return out;
}

bool has_newline(std::string_view line)
{
    return !line.empty() && line.back() == '\n';
}

std::string_view body_of(std::string_view line)
{
    return has_newline(line) ? line.substr(0, line.size() - 1) : line;
}

// The line's body and whether a newline ends it; `body` may be the first
// part of a longer line.
std::string excerpt(std::string_view body, bool newline, std::size_t column, std::size_t width)
{
    std::string out;
    if (body.size() <= width) {
        out = quoted(body);
    }
    else {
        // Puts the column in the middle but never lets the window run past the end. For 1000 bytes
        // and a width of 100, column 500 starts at 450, and column 990 at 900 instead of 940. The
        // width counts bytes before escaping, so the text shown can be longer.
        const std::size_t from =
            column > width / 2 ? std::min(column - width / 2, body.size() - width) : 0;
        out = from > 0 ? "..." : "";
        out += quoted(body.substr(from, width));
        if (from + width < body.size())
            out += "...";
    }
    if (!newline)
        out += " (no newline at end)";
    return out;
}

std::string show(std::string_view line, std::size_t column, bool goes_on, bool newline)
{
    // A blank line still holds its newline, so an empty view can only mean that the text ended
    // here.
    if (line.empty() && !goes_on)
        return "(end of output)";
    return excerpt(body_of(line), newline, column, 100);
}

// Each line keeps its newline, so a last line with and one without it compare as different. No
// line is empty, which is what moves start forward.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        lines.push_back(line_at(text, start));
        start += lines.back().size();
    }
    return lines;
}

// The stream that the diff writes to: its lines, the outputs' own bytes,
// are shown visibly, so that the diff holds views of the outputs and no
// copies of them.
class VisibleDiff {
public:
    explicit VisibleDiff(std::ostream& out) : out_(out) {}
    VisibleDiff& operator<<(std::string_view line)
    {
        out_ << visible_line(line);
        return *this;
    }
    // Literals such as the signs before a line prefer this overload to the string_view one, which
    // would quote and escape them.
    VisibleDiff& operator<<(const char* text)
    {
        out_ << text;
        return *this;
    }
    VisibleDiff& operator<<(long long number)
    {
        out_ << number;
        return *this;
    }
    // Lets std::endl through: as a template it needs a parameter of this type to be resolved.
    VisibleDiff& operator<<(std::ostream& (*manipulator)(std::ostream&))
    {
        manipulator(out_);
        return *this;
    }

private:
    std::ostream& out_;
};

} // namespace

std::optional<Difference> first_difference(std::string_view expected, std::string_view actual)
{
    // The form with four iterators stops at the end of the shorter text, so a text that merely
    // continues the other differs at that end.
    const auto mismatch =
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    const auto offset = static_cast<std::size_t>(mismatch.first - expected.begin());
    if (offset == expected.size() && offset == actual.size())
        return std::nullopt;
    const auto line_start = expected.substr(0, offset).rfind('\n');
    const std::size_t start = line_start == std::string_view::npos ? 0 : line_start + 1;
    const auto line =
        static_cast<std::size_t>(std::count(
            expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(offset), '\n')) +
        1;
    return Difference{offset, line, offset - start + 1, line_at(expected, start),
                      line_at(actual, start)};
}

std::string visible_line(std::string_view line)
{
    std::string out = quoted(body_of(line));
    if (!has_newline(line))
        out += " (no newline at end)";
    return out;
}

std::string visible_excerpt(std::string_view line, std::size_t column, std::size_t width)
{
    return excerpt(body_of(line), has_newline(line), column, width);
}

std::string describe_difference(std::string_view expected, std::string_view actual,
                                const std::optional<UnreadTail>& unread)
{
    const auto diff = first_difference(expected, actual);
    if (!diff)
        return "";
    // The expected line may go on beyond the bytes read.
    const bool goes_on = unread &&
                         diff->expected_line.data() + diff->expected_line.size() ==
                             expected.data() + expected.size() &&
                         !has_newline(diff->expected_line);
    // If reading stopped within the expected line, its newline is not among the bytes at hand;
    // unread tells whether one follows, which keeps a false "no newline at end" out of the
    // message.
    const bool newline = has_newline(diff->expected_line) || (goes_on && unread->has_newline);
    return fmt::format(
        "first difference at line {}, column {} (byte offset {}):\n"
        "  expected line {}: {}\n"
        "  actual   line {}: {}",
        diff->line, diff->column, diff->offset, diff->line,
        show(diff->expected_line, diff->column, goes_on, newline), diff->line,
        show(diff->actual_line, diff->column, false, has_newline(diff->actual_line)));
}

std::string unified_diff(std::string_view expected, std::string_view actual, std::size_t max_lines)
{
    auto expected_lines = lines_of(expected);
    auto actual_lines = lines_of(actual);
    if (std::max(expected_lines.size(), actual_lines.size()) > max_lines)
        return fmt::format("(no diff: more than {} lines)\n", max_lines);
    // The steps build on each other: compose() finds the differences, composeUnifiedHunks() groups
    // them, and printing reads the hunks. onHuge() is a setting for compose() and has to come
    // first.
    dtl::Diff<std::string_view> diff(expected_lines, actual_lines);
    diff.onHuge();
    diff.compose();
    diff.composeUnifiedHunks();
    std::ostringstream out;
    out << "--- expected\n+++ actual\n";
    VisibleDiff visible(out);
    diff.printUnifiedFormat(visible);
    return out.str();
}

} // namespace vxcheck
