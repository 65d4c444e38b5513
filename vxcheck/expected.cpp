/*
 * Loads what a case should print and return, and judges an output against it. load_expectation
 * picks between two layouts, the status in a file of its own or as the last line of the output,
 * and both start from a bounded head of the output file. A longer file leaves an UnreadTail in the
 * expectation, which then matches nothing. A FileError thrown on the way is caught in
 * load_expectation and becomes the problem text of a refused result.
 */
#include "expected.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "file_text.hpp"
#include "name_spelling.hpp"

namespace vxcheck {

namespace {

// Bytes read past the longest output that can match: its first difference
// (one byte past it at most, or the newline that the status-in-output form
// adds) and half an excerpt after it are among them.
constexpr std::size_t excerpt_margin = 4096;
// The status line is found within the last bytes of a longer file.
constexpr std::size_t status_line_room = 4096;

// The first `keep` bytes of the file, and what follows them when there is more.
struct FileHead {
    std::string text;
    std::optional<UnreadTail> unread;
    std::uint64_t size = 0; // of the whole file
};

// Reads on from the file's current position, so the caller seeks first. Only one byte is looked
// for, so a newline cannot be lost at the border of two pieces.
bool newline_ahead(InputFile& in)
{
    char piece[1 << 16];
    while (const auto got = in.read(piece, sizeof piece))
        if (std::string_view(piece, got).find('\n') != std::string_view::npos)
            return true;
    return false;
}

// Asks for one byte more than `keep`: receiving it proves that more follows, whatever size the
// system reports. With `keep` 10, a file of 10 bytes is returned whole and one of 11 gets an
// unread tail of 1.
FileHead read_head(const std::filesystem::path& path, std::size_t keep)
{
    InputFile in(path);
    FileHead head;
    while (head.text.size() <= keep && in.append_to(head.text, keep + 1 - head.text.size()) > 0) {
    }
    head.size = head.text.size();
    if (head.text.size() <= keep)
        return head;
    head.text.resize(keep);
    // The byte already read past `keep` sets a floor: with a smaller reported size the subtraction
    // below would wrap around.
    head.size = std::max<std::uint64_t>(in.size(), keep + 1);
    // Reading the extra byte moved the position one past the start of the tail; without the seek a
    // newline in that byte would be missed.
    in.seek(keep);
    head.unread = UnreadTail{head.size - keep, newline_ahead(in)};
    return head;
}

// `count` must not exceed `size`, or the unsigned subtraction wraps around.
std::string read_last_bytes(const std::filesystem::path& path, std::uint64_t size,
                            std::size_t count)
{
    InputFile in(path);
    in.seek(size - count);
    std::string text;
    while (text.size() < count && in.append_to(text, count - text.size()) > 0) {
    }
    return text;
}

bool exit_status_can_be(int status)
{
    return status >= 0 && status <= 255;
}

LoadedExpectation refused(std::string problem)
{
    return {std::nullopt, std::move(problem)};
}

// Both forms of the status-in-output layout end here, so a short and a long file are refused in
// the same words.
LoadedExpectation checked_status_line(const Case& c, std::optional<Expectation> split)
{
    if (!split)
        return refused(
            fmt::format("{}.out: expected the exit status as its last line", spelled_name(c.name)));
    if (!exit_status_can_be(split->status))
        return refused(
            fmt::format("{}.out: expected an exit status from 0 to 255 as its last line, found {}",
                        spelled_name(c.name), split->status));
    return {std::move(split), ""};
}

// An output too long to match: its status line is read from the file's end.
LoadedExpectation from_long_status_file(const Case& c, FileHead head)
{
    const auto end = read_last_bytes(*c.expected, head.size, status_line_room);
    const auto split = split_status_line(end);
    // A last line that fills the bytes read is longer than any status line.
    if (!split || split->output.empty())
        return checked_status_line(c, std::nullopt);
    // The file's size less the status line: of 10000 bytes the last 4096 are read, and when they
    // end in "0\n" the split keeps 4094, which gives 10000 - 4096 + 4094 = 9998.
    const std::uint64_t output_size = head.size - end.size() + split->output.size();
    const UnreadTail unread{output_size - head.text.size(), true};
    return checked_status_line(c, Expectation{std::move(head.text), split->status, unread});
}

LoadedExpectation from_status_file(const Case& c, std::size_t output_limit)
{
    // The status line shares the file with the output, so room for it is added to what is kept.
    auto head = read_head(*c.expected, output_limit + excerpt_margin + status_line_room);
    if (head.unread)
        return from_long_status_file(c, std::move(head));
    return checked_status_line(c, split_status_line(head.text));
}

LoadedExpectation from_files(const Case& c, std::size_t output_limit)
{
    auto head = read_head(*c.expected, output_limit + excerpt_margin);
    // The status stays 0 unless a NAME.status file replaces it below.
    Expectation expectation{std::move(head.text), 0, head.unread};
    if (c.status) {
        const auto status_text = read_file(*c.status);
        const auto status = parse_status(status_text);
        if (!status)
            return refused(fmt::format("{}.status: expected a number, found \"{}\"",
                                       spelled_name(c.name), status_text.substr(0, 40)));
        if (!exit_status_can_be(*status))
            return refused(fmt::format("{}.status: expected an exit status from 0 to 255, found {}",
                                       spelled_name(c.name), *status));
        expectation.status = *status;
    }
    return {std::move(expectation), ""};
}

} // namespace

bool matches(const Expectation& expected, std::string_view output)
{
    return !expected.unread && expected.output == output;
}

LoadedExpectation load_expectation(const Case& c, bool status_in_output, std::size_t output_limit)
{
    if (!c.expected)
        return refused(fmt::format("no {}.out beside the program", spelled_name(c.name)));
    try {
        // Opening is the whole check: the constructor throws FileError when it fails, and the
        // object closes the file again at once.
        if (c.input)
            InputFile readable(*c.input);
        return status_in_output ? from_status_file(c, output_limit) : from_files(c, output_limit);
    }
    catch (const FileError& e) {
        return refused(e.what());
    }
}

std::optional<int> parse_status(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    const auto last = text.find_last_not_of(" \t\r\n");
    text = text.substr(first, last - first + 1);
    int value = 0;
    // A minus sign is accepted but a plus is not: "-1" is parsed and left to the range check,
    // while "+1" and a number too large for an int give none.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must reach the end of the text: "12 3" stops at the blank and is refused.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// For "a\n0\n" the final newline is dropped, the last line starts at 2, and the result is output
// "a\n" with status 0. A lone "7" gives an empty output and status 7. Only one newline is dropped,
// so a blank last line is no status.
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
