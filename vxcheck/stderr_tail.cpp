/*
 * Indents the last lines of a program's error output under a heading, leaving out a line that the
 * byte limit cut in two.
 */
#include "stderr_tail.hpp"

#include "compare_output.hpp"

namespace vxcheck {

std::string stderr_tail(std::string_view err, std::size_t most_bytes)
{
    if (err.empty())
        return "";
    std::string_view tail = err;
    std::string text = "standard error ends with:";
    if (err.size() > most_bytes) {
        tail = err.substr(err.size() - most_bytes);
        const auto line_end = tail.find('\n');
        // With 1000 bytes and a limit of 400 the tail starts at byte 600, and byte 599 tells
        // whether a line starts there. A cut line is dropped only if more text follows its
        // newline; otherwise it stays, after a "..." line.
        const bool starts_a_line = err[err.size() - most_bytes - 1] == '\n';
        if (!starts_a_line && line_end != std::string_view::npos && line_end + 1 < tail.size())
            tail.remove_prefix(line_end + 1);
        else if (!starts_a_line)
            text += "\n  ...";
    }
    while (!tail.empty()) {
        const auto end = tail.find('\n');
        const auto length = end == std::string_view::npos ? tail.size() : end + 1;
        text += "\n  " + visible_line(tail.substr(0, length));
        tail.remove_prefix(length);
    }
    return text;
}

} // namespace vxcheck
