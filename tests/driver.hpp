// The test driver runs the library operations named in a space-separated
// list, in order, in a process of its own.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "process.hpp"

namespace vxtest {

inline constexpr const char *kEmptyReport = "TOTAL: 0H-0M-0S-0us\n";

inline std::vector<std::string> split_words(const std::string &text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

inline ProcessResult run_driver(const std::string &operations, const std::string &input = "",
                                Output output = Output::separate) {
    return run_process(VXDRIVER_PATH, split_words(operations), input, output);
}

}  // namespace vxtest
