// What a case is expected to do: its standard output and exit status.
#ifndef VXCHECK_EXPECTED_HPP
#define VXCHECK_EXPECTED_HPP

#include <optional>
#include <string>
#include <string_view>

namespace vxcheck {

struct Expectation {
    std::string output;
    int status = 0;
};

// The form where the status is the last line of the expected output:
// the output, a newline if it did not end in one, then the status (its
// own final newline optional).  None when the last line is no number.
std::optional<Expectation> split_status_line(std::string_view text);

// A program's output as that form stores it: with a final newline unless
// it is empty.
std::string with_final_newline(std::string_view output);

// The number in a NAME.status file, blanks around it allowed.
std::optional<int> parse_status(std::string_view text);

} // namespace vxcheck

#endif
