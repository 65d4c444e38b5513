// The test driver runs the library operations named in a space-separated
// list, in order, in a process of its own.
#pragma once

#include <string>
#include <vector>

#include "process.hpp"

namespace vxtest {

inline constexpr const char* kEmptyReport = "TOTAL: 0H-0M-0S-0us\n";

inline ProcessResult run_driver(const std::string& operations, const std::string& input = "",
                                Output output = Output::separate)
{
    return run_process(VXDRIVER_PATH, split_words(operations), input, output);
}

} // namespace vxtest
