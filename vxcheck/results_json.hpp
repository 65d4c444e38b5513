// The results file: read and written in one stable form.
#ifndef VXCHECK_RESULTS_JSON_HPP
#define VXCHECK_RESULTS_JSON_HPP

#include <filesystem>
#include <string>

#include "results.hpp"

namespace vxcheck {

std::string results_to_json(const RunResults& results);

// Throws SetupError naming the file and what was wrong with it.
RunResults results_from_json(const std::string& text, const std::string& origin);

RunResults read_results_file(const std::filesystem::path& path);
void write_results_file(const std::filesystem::path& path, const std::string& text);

} // namespace vxcheck

#endif
