// What a case is expected to do: its standard output and exit status.
#ifndef VXCHECK_EXPECTED_HPP
#define VXCHECK_EXPECTED_HPP

#include <optional>
#include <string>
#include <string_view>

#include "compare_output.hpp"
#include "discovery.hpp"

namespace vxcheck {

struct Expectation {
    std::string output; // only its first bytes when `unread` is set
    int status = 0;
    std::optional<UnreadTail> unread{}; // what follows, in an output longer than any that can match
};

// Whether the output is the one expected.
bool matches(const Expectation& expected, std::string_view output);

// The form where the status is the last line of the expected output:
// the output, a newline if it did not end in one, then the status (its
// own final newline optional).  None when the last line is no number.
std::optional<Expectation> split_status_line(std::string_view text);

// A program's output as that form stores it: with a final newline unless
// it is empty.
std::string with_final_newline(std::string_view output);

// The number in a NAME.status file, blanks around it allowed.
std::optional<int> parse_status(std::string_view text);

// What the case is expected to do, or the message of its no-expected verdict.
struct LoadedExpectation {
    std::optional<Expectation> expectation;
    std::string problem;
};

// Reads NAME.out and NAME.status, and checks that NAME.in can be read: a
// case whose files cannot be read, or whose status no process can have
// (outside 0 to 255), is not run.  Of an expected output longer than any
// output within `output_limit` only the first bytes are kept, enough to
// show the first difference: the memory taken stays bounded by the limit
// whatever the file's size.
LoadedExpectation load_expectation(const Case& c, bool status_in_output, std::size_t output_limit);

} // namespace vxcheck

#endif
