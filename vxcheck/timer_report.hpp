// The total of the timer report a vxlib program writes on standard error.
#ifndef VXCHECK_TIMER_REPORT_HPP
#define VXCHECK_TIMER_REPORT_HPP

#include <cstdint>
#include <optional>
#include <string_view>

namespace vxcheck {

// The last line "TOTAL: <h>H-<m>M-<s>S-<us>us" of the text, in
// microseconds; none when there is no such line, or when the last one's
// total does not fit in 64 bits.
std::optional<std::int64_t> total_microseconds(std::string_view error_output);

} // namespace vxcheck

#endif
