// Whole files as bytes.
#ifndef VXCHECK_FILE_TEXT_HPP
#define VXCHECK_FILE_TEXT_HPP

#include <filesystem>
#include <string>

namespace vxcheck {

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

} // namespace vxcheck

#endif
