// The end of a program's standard error, shown under a failure so that a
// crash or an emulator's refusal is seen without running it again.
#ifndef VXCHECK_STDERR_TAIL_HPP
#define VXCHECK_STDERR_TAIL_HPP

#include <cstddef>
#include <string>
#include <string_view>

namespace vxcheck {

// "standard error ends with:" and the whole lines among its last
// `most_bytes` bytes (or the bytes themselves, when no line ends there),
// one to a line as visible_line() spells them; empty for no output.
std::string stderr_tail(std::string_view err, std::size_t most_bytes = 400);

} // namespace vxcheck

#endif
