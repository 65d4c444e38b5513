// The results file: read and written in one stable form.
#ifndef VXCHECK_RESULTS_JSON_HPP
#define VXCHECK_RESULTS_JSON_HPP

#include <filesystem>
#include <istream>
#include <ostream>
#include <string>

#include "results.hpp"

namespace vxcheck {

// Case names are spelled as spelled_name() does, so that any bytes read back.
// The cases are written one by one, not gathered into one text.
void write_results(std::ostream& out, const RunResults& results);
std::string results_to_json(const RunResults& results);

// Throws SetupError naming the file and what was wrong with it.
RunResults results_from_json(std::istream& in, const std::string& origin);
RunResults results_from_json(const std::string& text, const std::string& origin);

RunResults read_results_file(const std::filesystem::path& path);
void write_results_file(const std::filesystem::path& path, const std::string& text);
void write_results_file(const std::filesystem::path& path, const RunResults& results);

} // namespace vxcheck

#endif
