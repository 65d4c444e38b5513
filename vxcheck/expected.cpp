#include "expected.hpp"

#include <charconv>

#include <fmt/format.h>

#include "file_text.hpp"
#include "name_spelling.hpp"

namespace vxcheck {

namespace {

bool exit_status_can_be(int status)
{
    return status >= 0 && status <= 255;
}

LoadedExpectation refused(std::string problem)
{
    return {std::nullopt, std::move(problem)};
}

LoadedExpectation from_status_line(const Case& c, const std::string& text)
{
    auto split = split_status_line(text);
    if (!split)
        return refused(fmt::format("{}.out: expected the exit status as its last line", spelled_name(c.name)));
    if (!exit_status_can_be(split->status))
        return refused(fmt::format("{}.out: expected an exit status from 0 to 255 as its last line, found {}",
                                   spelled_name(c.name), split->status));
    return {std::move(split), ""};
}

LoadedExpectation from_files(const Case& c, std::string output)
{
    Expectation expectation{std::move(output), 0};
    if (c.status) {
        const auto status_text = read_file(*c.status);
        const auto status = parse_status(status_text);
        if (!status)
            return refused(fmt::format("{}.status: expected a number, found \"{}\"", spelled_name(c.name),
                                       status_text.substr(0, 40)));
        if (!exit_status_can_be(*status))
            return refused(fmt::format("{}.status: expected an exit status from 0 to 255, found {}", spelled_name(c.name),
                                       *status));
        expectation.status = *status;
    }
    return {std::move(expectation), ""};
}

} // namespace

LoadedExpectation load_expectation(const Case& c, bool status_in_output)
{
    if (!c.expected)
        return refused(fmt::format("no {}.out beside the program", spelled_name(c.name)));
    try {
        if (c.input)
            InputFile readable(*c.input);
        auto text = read_file(*c.expected);
        return status_in_output ? from_status_line(c, text) : from_files(c, std::move(text));
    } catch (const FileError& e) {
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
